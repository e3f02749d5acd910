#include "FastMath.h"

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

// Inlined into each path's loop below, so that the loop is vectorised for that path.
__attribute__((always_inline)) inline float tanOf(double x) noexcept
{
    // Above pi/4, tan(x) = 1 / tan(pi/2 - x).
    const bool high = x > kQuarterPi;
    const double r = high ? (kHalfPiHigh - x) + kHalfPiLow : x;
    const double r2 = r * r;
    const double s = r * horner(kSine, r2);
    const double c = horner(kCosine, r2);
    return static_cast<float>((high ? c : s) / (high ? s : c));
}

__attribute__((always_inline)) inline void tanLoop(const double* x, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = tanOf(x[i]);
}

#if ONDREL_X86_KERNELS
ONDREL_TARGET_AVX2 void tanAvx2(const double* x, float* out, int count) noexcept
{
    tanLoop(x, out, count);
}

ONDREL_TARGET_AVX512 void tanAvx512(const double* x, float* out, int count) noexcept
{
    tanLoop(x, out, count);
}
#endif
} // namespace

void FastMath::tan(const double* x, float* out, int count, VectorPath::Kind path) noexcept
{
    switch (path)
    {
#if ONDREL_X86_KERNELS
    case VectorPath::Kind::avx512:
        tanAvx512(x, out, count);
        return;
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
