#include "VConsoleEngine.h"

#include "VConsoleCurves.h"

#include <algorithm>
#include <array>
#include <cmath>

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

/** A curve made of two magnitude tables, one per input sign, sharing one scale. The magnitudes are
    widened to double once, which is exact. */
struct Curve
{
    using Table = std::array<double, vc::kCurveSize>;

    Table forNonNegative;
    Table forNegative;
    double scale;

    static constexpr Table magnitudes(const float (&entries)[vc::kCurveSize])
    {
        Table table{};
        for (int i = 0; i < vc::kCurveSize; ++i)
            table[static_cast<std::size_t>(i)] = entries[i] < 0.0f ? -entries[i] : entries[i];
        return table;
    }

    constexpr Curve(const float (&nonNegative)[vc::kCurveSize], const float (&negative)[vc::kCurveSize],
                    float entriesPerUnit)
        : forNonNegative(magnitudes(nonNegative)), forNegative(magnitudes(negative)), scale(entriesPerUnit)
    {
    }

    /** Interpolates the magnitude for |input| and gives it the sign of input (-0 counts as negative). */
    double operator()(double input) const noexcept
    {
        constexpr int last = vc::kCurveSize - 1;
        const double* table = std::signbit(input) ? forNegative.data() : forNonNegative.data();
        double position = std::fabs(input) * scale;

        // NaN and magnitudes beyond the integer range settle on entry 0. Every position from the last
        // entry on is taken as the end of the last interval, where the fraction 1 gives the last
        // entry exactly. The sign picks its table without a branch: it changes unpredictably.
        position = position < 2147483648.0 ? std::min(position, static_cast<double>(last)) : 0.0;
        const int index = std::min(static_cast<int>(position), last - 1);
        const double fraction = position - index;
        const double magnitude = (1.0 - fraction) * table[index] + fraction * table[index + 1];
        return std::copysign(magnitude, input);
    }
};

constexpr Curve kPostCurve{vc::kPOST_neg, vc::kPOST_pos, vc::kPostScale};
constexpr Curve kDriveCurve{vc::kM0_neg, vc::kM0_pos, vc::kDriveScale};
} // namespace

inline double VConsoleEngine::Biquad::tick(double x, int lane) noexcept
{
    // The divisor stays on every tick: the coefficients are deliberately not normalised.
    const double y = (b0 * x + b1 * x1[lane] + b2 * x2[lane] - a1 * y1[lane] - a2 * y2[lane]) / a0;
    x2[lane] = x1[lane];
    x1[lane] = x;
    y2[lane] = y1[lane];
    y1[lane] = y;
    return y;
}

inline void VConsoleEngine::Biquad::tick(const Pair& x, Pair& y) noexcept
{
    for (int lane = 0; lane < kLanes; ++lane)
        y[lane] = tick(x[lane], lane);
}

void VConsoleEngine::Biquad::setCoefficients(const double (&coefficients)[6]) noexcept
{
    a0 = coefficients[0];
    a1 = coefficients[1];
    a2 = coefficients[2];
    b0 = coefficients[3];
    b1 = coefficients[4];
    b2 = coefficients[5];
    for (auto* memory : {&x1, &x2, &y1, &y2})
        std::fill(*memory, *memory + kLanes, 0.0);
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

inline double VConsoleEngine::saturate(double x, double fed) const noexcept
{
    // The post curve's output is added to the unfiltered input.
    const double shaped = x + kPostCurve(fed);
    const double driven = kDriveCurve(shaped * drive);
    return kPostCurve(driven) / drive;
}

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
    // Each stage runs over a whole chunk on a local copy of its filters, so that the compiler keeps
    // the memories in registers and the processor can overlap the long divide chains.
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
            f.feed.tick(x[n], work[n]);

        for (int n = 0; n < count; ++n)
            for (int lane = 0; lane < kLanes; ++lane)
                work[n][lane] = saturate(x[n][lane], work[n][lane]);

        for (int n = 0; n < count; ++n)
        {
            Pair filtered;
            f.output1.tick(work[n], filtered);
            f.output2.tick(filtered, work[n]);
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
