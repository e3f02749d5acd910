#include "VConsoleEngine.h"

#include "VConsoleCurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#if ONDREL_X86_KERNELS
#include <immintrin.h>
#endif

namespace
{
constexpr double kDriveGain = 2.0897351889304727;  // 1.5 * 1.3931567926203152, about +6.4 dB
constexpr double kMakeupGain = 211.34890398366477; // +46.5 dB
constexpr double kAntiDenormal = 1.0e-15;

/** The analog sections after the bilinear transform: each coefficient is k0 + k1 fs + k2 fs^2, in
    the order a0, a1, a2, b0, b1, b2. */
struct CoefficientPolynomials
{
    double k0[6], k1[6], k2[6];

    void evaluate(double fs, double (&coefficients)[6]) const noexcept
    {
        for (int i = 0; i < 6; ++i)
            coefficients[i] = k0[i] + k1[i] * fs + k2[i] * (fs * fs);
    }
};

// Inverting shelf rising from -18.7 dB at DC to 0 dB in the treble.
constexpr CoefficientPolynomials kFeed{
    {0.00317159771059892, 0.00634319542119784, 0.00317159771059892, -0.00036961816264144,
     -0.00073923632528288, -0.00036961816264144},
    {1.81996582797549e-06, 0.0, -1.81996582797549e-06, -1.8199294293869e-06, 0.0, 1.8199294293869e-06},
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};

// Inverting section with a 0.08 dB treble dip.
constexpr CoefficientPolynomials kOutput1{
    {0.00351839480407488, 0.00703678960814975, 0.00351839480407488, -0.00351832443758613,
     -0.00703664887517225, -0.00351832443758613},
    {2.42319969529262e-06, 0.0, -2.42319969529262e-06, -2.42315123226797e-06, 0.0, 2.42315123226797e-06},
    {3.83851237703478e-10, -7.67702475406956e-10, 3.83851237703478e-10, -3.8012681841222e-10,
     7.60253636824442e-10, -3.8012681841222e-10}};

// Inverting section with a 0.05 dB bass lift; together with output 1 it restores the polarity.
constexpr CoefficientPolynomials kOutput2{
    {0.00176502175425018, 0.00353004350850036, 0.00176502175425018, -0.00177619411899018,
     -0.00355238823798036, -0.00177619411899018},
    {2.13351797350535e-06, 0.0, -2.13351797350535e-06, -2.13347530399927e-06, 0.0, 2.13347530399927e-06},
    {3.88804660457025e-10, -7.77609320914052e-10, 3.88804660457025e-10, -3.88796884519334e-10,
     7.77593769038671e-10, -3.88796884519334e-10}};

/** A curve made of two magnitude tables, one per input sign, sharing one scale: the table for
    non-negative inputs, then the one for negative inputs. The magnitudes are widened to double once,
    which is exact. */
struct Curve
{
    static constexpr int kLast = vc::kCurveSize - 1;
    using Tables = std::array<double, 2 * vc::kCurveSize>;

    Tables tables;
    double scale;

    static constexpr Tables magnitudes(const float (&nonNegative)[vc::kCurveSize],
                                       const float (&negative)[vc::kCurveSize])
    {
        Tables both{};
        for (int i = 0; i < vc::kCurveSize; ++i)
        {
            both[static_cast<std::size_t>(i)] = nonNegative[i] < 0.0f ? -nonNegative[i] : nonNegative[i];
            both[static_cast<std::size_t>(vc::kCurveSize + i)] =
                negative[i] < 0.0f ? -negative[i] : negative[i];
        }
        return both;
    }

    constexpr Curve(const float (&nonNegative)[vc::kCurveSize], const float (&negative)[vc::kCurveSize],
                    float entriesPerUnit)
        : tables(magnitudes(nonNegative, negative)), scale(entriesPerUnit)
    {
    }

    /** Interpolates the magnitude for |input| and gives it the sign of input (-0 counts as negative). */
    double operator()(double input) const noexcept
    {
        // The sign picks its table by an offset, without a branch: it changes unpredictably.
        const double* table = tables.data() + (std::signbit(input) ? vc::kCurveSize : 0);
        double position = std::fabs(input) * scale;

        // NaN and magnitudes beyond the integer range settle on entry 0. Every position from the last
        // entry on is taken as the end of the last interval, where the fraction 1 gives the last
        // entry exactly.
        position = position < 2147483648.0 ? std::min(position, static_cast<double>(kLast)) : 0.0;
        const int index = std::min(static_cast<int>(position), kLast - 1);
        const double fraction = position - index;
        const double magnitude = (1.0 - fraction) * table[index] + fraction * table[index + 1];
        return std::copysign(magnitude, input);
    }

#if ONDREL_X86_KERNELS
    /** The vector twin of operator(), for four independent inputs: the same steps in the same order,
        with the table of each lane chosen by its sign as an index offset. */
    ONDREL_TARGET_AVX2 __m256d operator()(__m256d input) const noexcept
    {
        const __m256d signBit = _mm256_set1_pd(-0.0);
        const __m256d sign = _mm256_and_pd(input, signBit);
        __m256d position = _mm256_mul_pd(_mm256_andnot_pd(signBit, input), _mm256_set1_pd(scale));

        // min() gives the second operand when either is NaN, but NaN lanes fail the range test.
        const __m256d inRange = _mm256_cmp_pd(position, _mm256_set1_pd(2147483648.0), _CMP_LT_OQ);
        position = _mm256_and_pd(_mm256_min_pd(position, _mm256_set1_pd(kLast)), inRange);
        const __m128i index = _mm_min_epi32(_mm256_cvttpd_epi32(position), _mm_set1_epi32(kLast - 1));
        const __m256d fraction = _mm256_sub_pd(position, _mm256_cvtepi32_pd(index));

        const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), _mm256_castpd_si256(input));
        const __m256i entry = _mm256_add_epi64(
            _mm256_cvtepi32_epi64(index), _mm256_and_si256(negative, _mm256_set1_epi64x(vc::kCurveSize)));
        // Each lane's two neighbouring entries come in one 16-byte load; two unpacks sort them into
        // the lanes' lower and upper entries. Cheaper than two gathers.
        alignas(32) long long entries[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(entries), entry);
        const __m256d pairs02 = _mm256_set_m128d(_mm_loadu_pd(tables.data() + entries[2]),
                                                 _mm_loadu_pd(tables.data() + entries[0]));
        const __m256d pairs13 = _mm256_set_m128d(_mm_loadu_pd(tables.data() + entries[3]),
                                                 _mm_loadu_pd(tables.data() + entries[1]));
        const __m256d below = _mm256_unpacklo_pd(pairs02, pairs13);
        const __m256d above = _mm256_unpackhi_pd(pairs02, pairs13);
        const __m256d magnitude =
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), fraction), below),
                          _mm256_mul_pd(fraction, above));
        return _mm256_or_pd(magnitude, sign);
    }
#endif
};

constexpr Curve kPostCurve{vc::kPOST_neg, vc::kPOST_pos, vc::kPostScale};
constexpr Curve kDriveCurve{vc::kM0_neg, vc::kM0_pos, vc::kDriveScale};

#if ONDREL_X86_KERNELS
/** The saturation's first lookup for four values: (x + post(fed)) * drive, ready for the drive curve. */
ONDREL_TARGET_AVX2 inline __m256d scaledInput(const double* x, const double* fed, __m256d driveGain) noexcept
{
    return _mm256_mul_pd(_mm256_add_pd(_mm256_loadu_pd(x), kPostCurve(_mm256_loadu_pd(fed))), driveGain);
}

/** The saturation's last lookup for four values: post(driven) / drive, stored into fed. */
ONDREL_TARGET_AVX2 inline void finishSaturation(double* fed, __m256d driven, __m256d driveGain) noexcept
{
    _mm256_storeu_pd(fed, _mm256_div_pd(kPostCurve(driven), driveGain));
}
#endif
} // namespace

inline double VConsoleEngine::Biquad::tick(double x, int lane) noexcept
{
    const double y = output(x, x1[lane], x2[lane], y1[lane], y2[lane]);
    x2[lane] = x1[lane];
    x1[lane] = x;
    y2[lane] = y1[lane];
    y1[lane] = y;
    return y;
}

inline ChannelPair::Vector VConsoleEngine::Biquad::tick(ChannelPair::Vector x) noexcept
{
    const ChannelPair::Vector y = output(x, x1, x2, y1, y2);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void VConsoleEngine::Biquad::setCoefficients(const double (&coefficients)[6]) noexcept
{
    // Normalised once here rather than divided by a0 on every tick: a divide in the recursion
    // would make every sample wait on it.
    const double a0 = coefficients[0];
    a1 = coefficients[1] / a0;
    a2 = coefficients[2] / a0;
    b0 = coefficients[3] / a0;
    b1 = coefficients[4] / a0;
    b2 = coefficients[5] / a0;
    clear();
}

void VConsoleEngine::Biquad::clear() noexcept
{
    x1 = x2 = y1 = y2 = ChannelPair::Vector{};
}

void VConsoleEngine::prepare(double sampleRate)
{
    drive = kDriveGain;
    makeup = kMakeupGain;
    antiDenormal = kAntiDenormal;

    double coefficients[6];
    kFeed.evaluate(sampleRate, coefficients);
    filters.feed.setCoefficients(coefficients);
    kOutput1.evaluate(sampleRate, coefficients);
    filters.output1.setCoefficients(coefficients);
    kOutput2.evaluate(sampleRate, coefficients);
    filters.output2.setCoefficients(coefficients);
}

void VConsoleEngine::clear() noexcept
{
    antiDenormal = kAntiDenormal;
    filters.feed.clear();
    filters.output1.clear();
    filters.output2.clear();
}

inline double VConsoleEngine::saturate(double x, double fed) const noexcept
{
    // The post curve's output is added to the unfiltered input.
    const double shaped = x + kPostCurve(fed);
    const double driven = kDriveCurve(shaped * drive);
    return kPostCurve(driven) / drive;
}

void VConsoleEngine::saturateValues(VectorPath::Kind path, const double* x, double* fed,
                                    int values) const noexcept
{
#if ONDREL_X86_KERNELS
    if (path != VectorPath::Kind::baseline)
    {
        const int done = saturateAvx2(x, fed, values);
        saturateBaseline(x + done, fed + done, values - done);
        return;
    }
#else
    static_cast<void>(path);
#endif
    saturateBaseline(x, fed, values);
}

void VConsoleEngine::saturateBaseline(const double* x, double* fed, int values) const noexcept
{
    for (int i = 0; i < values; ++i)
        fed[i] = saturate(x[i], fed[i]);
}

#if ONDREL_X86_KERNELS
// The saturation has no feedback, so four values (two frames of both channels) run side by side,
// each lane through saturate()'s steps in their order; the values left over take the scalar twin.
// Each vector's three table lookups depend on one another, so the loop is skewed: one pass takes the
// first lookup of a vector, the second of the vector before it and the third of the one before that,
// and the processor overlaps the three independent chains.
int VConsoleEngine::saturateAvx2(const double* x, double* fed, int values) const noexcept
{
    constexpr int width = 4;
    const int vectors = values / width;
    const __m256d driveGain = _mm256_set1_pd(drive);
    if (vectors < 2)
    {
        if (vectors == 1)
            finishSaturation(fed, kDriveCurve(scaledInput(x, fed, driveGain)), driveGain);
        return vectors * width;
    }

    __m256d driven = kDriveCurve(scaledInput(x, fed, driveGain));
    __m256d scaled = scaledInput(x + width, fed + width, driveGain);
    for (int vector = 2; vector < vectors; ++vector)
    {
        const __m256d nextScaled = scaledInput(x + vector * width, fed + vector * width, driveGain);
        const __m256d nextDriven = kDriveCurve(scaled);
        finishSaturation(fed + (vector - 2) * width, driven, driveGain);
        scaled = nextScaled;
        driven = nextDriven;
    }
    finishSaturation(fed + (vectors - 2) * width, driven, driveGain);
    finishSaturation(fed + (vectors - 1) * width, kDriveCurve(scaled), driveGain);
    return vectors * width;
}
#endif

double VConsoleEngine::one(double x, bool firstChannel) noexcept
{
    if (firstChannel)
        antiDenormal = -antiDenormal;

    const int lane = firstChannel ? 0 : 1;
    const double saturated = saturate(x, filters.feed.tick(x, lane));
    const double y = filters.output2.tick(filters.output1.tick(saturated, lane), lane);
    return y * makeup - antiDenormal;
}

void VConsoleEngine::processBlock(float* channel0, float* channel1, int numSamples) noexcept
{
    const auto path = VectorPath::active();

    // Each stage runs over a whole chunk on a local copy of its filters, so that the compiler keeps
    // the memories in registers; the filters run both channels in one vector register.
    Filters f = filters;
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int count = std::min(kChunk, numSamples - start);
        float* const out0 = channel0 + start;
        float* const out1 = channel1 != nullptr ? channel1 + start : nullptr;

        Pair x[kChunk], work[kChunk];
        for (int n = 0; n < count; ++n)
        {
            x[n][0] = out0[n];
            x[n][1] = out1 != nullptr ? out1[n] : out0[n];
        }

        for (int n = 0; n < count; ++n)
            ChannelPair::store(work[n], f.feed.tick(ChannelPair::load(x[n])));

        saturateValues(path, x[0], work[0], count * kLanes);

        for (int n = 0; n < count; ++n)
        {
            ChannelPair::store(work[n], f.output2.tick(f.output1.tick(ChannelPair::load(work[n]))));
        }

        for (int n = 0; n < count; ++n)
        {
            antiDenormal = -antiDenormal;
            out0[n] = static_cast<float>(work[n][0] * makeup - antiDenormal);
            if (out1 != nullptr)
                out1[n] = static_cast<float>(work[n][1] * makeup - antiDenormal);
        }
    }
    filters = f;
}
