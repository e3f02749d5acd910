#include "FastMath.h"

#if ONDREL_X86_KERNELS
#include <immintrin.h>
#endif

namespace
{
// pi/2 split in two: high has so few bits that pi/2 - x is exact for x above pi/4, and low carries
// the rest.
constexpr double kHalfPiHigh = 1.57079632673412561417;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kQuarterPi = 0.785398163397448309616;

/** Taylor coefficients 1/n! of the sine (odd) or cosine (even) series, highest power first. */
template <int Terms>
struct Series
{
    double c[Terms];
};

template <int Terms>
constexpr Series<Terms> taylor(int firstPower)
{
    Series<Terms> series{};
    double factorial = 1.0;
    for (int n = 2; n <= firstPower; ++n)
        factorial *= n;
    for (int term = 0; term < Terms; ++term)
    {
        const int power = firstPower + 2 * term;
        series.c[Terms - 1 - term] = (term % 2 == 0 ? 1.0 : -1.0) / factorial;
        factorial *= static_cast<double>(power + 1) * static_cast<double>(power + 2);
    }
    return series;
}

template <int Terms>
inline double horner(const Series<Terms>& series, double x) noexcept
{
    double sum = series.c[0];
    for (int i = 1; i < Terms; ++i)
        sum = sum * x + series.c[i];
    return sum;
}

// Sine and cosine on |r| <= pi/4 up to r^15 and r^16: what is left out stays below 5e-17 of r.
constexpr auto kSine = taylor<8>(1);
constexpr auto kCosine = taylor<9>(0);

inline float tanOf(double x) noexcept
{
    // Above pi/4, tan(x) = 1 / tan(pi/2 - x).
    const bool high = x > kQuarterPi;
    const double r = high ? (kHalfPiHigh - x) + kHalfPiLow : x;
    const double r2 = r * r;
    const double s = r * horner(kSine, r2);
    const double c = horner(kCosine, r2);
    return static_cast<float>((high ? c : s) / (high ? s : c));
}

inline void tanLoop(const double* x, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = tanOf(x[i]);
}

#if ONDREL_X86_KERNELS
template <int Terms>
ONDREL_TARGET_AVX2 inline __m256d hornerAvx2(const Series<Terms>& series, __m256d x) noexcept
{
    __m256d sum = _mm256_set1_pd(series.c[0]);
    for (int i = 1; i < Terms; ++i)
        sum = _mm256_add_pd(_mm256_mul_pd(sum, x), _mm256_set1_pd(series.c[i]));
    return sum;
}

// Four values side by side, each lane through tanOf()'s steps in their order; the values left over
// take the scalar form. The compiler does not vectorise tanOf()'s branches by itself.
ONDREL_TARGET_AVX2 void tanAvx2(const double* x, float* out, int count) noexcept
{
    constexpr int width = 4;
    int i = 0;
    for (; i + width <= count; i += width)
    {
        const __m256d v = _mm256_loadu_pd(x + i);
        const __m256d high = _mm256_cmp_pd(v, _mm256_set1_pd(kQuarterPi), _CMP_GT_OQ);
        const __m256d reflected =
            _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(kHalfPiHigh), v), _mm256_set1_pd(kHalfPiLow));
        const __m256d r = _mm256_blendv_pd(v, reflected, high);
        const __m256d r2 = _mm256_mul_pd(r, r);
        const __m256d s = _mm256_mul_pd(r, hornerAvx2(kSine, r2));
        const __m256d c = hornerAvx2(kCosine, r2);
        const __m256d quotient = _mm256_div_pd(_mm256_blendv_pd(s, c, high), _mm256_blendv_pd(c, s, high));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(quotient));
    }
    tanLoop(x + i, out + i, count - i);
}
#endif
} // namespace

void FastMath::tan(const double* x, float* out, int count, VectorPath::Kind path) noexcept
{
    switch (path)
    {
#if ONDREL_X86_KERNELS
    case VectorPath::Kind::avx512:
    case VectorPath::Kind::avx2:
        tanAvx2(x, out, count);
        return;
#endif
    case VectorPath::Kind::baseline:
    default:
        tanLoop(x, out, count);
        return;
    }
}

float FastMath::tan(double x) noexcept
{
    return tanOf(x);
}
