#include "FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
/** How far a float lies from the exact value, in units of the float spacing at that value: 0.5 at most
    for a correctly rounded result. */
double errorInUlps(float actual, long double exact)
{
    const float rounded = static_cast<float>(exact);
    const double spacing = std::nextafter(std::abs(rounded), INFINITY) - std::abs(rounded);
    return static_cast<double>(std::abs(static_cast<long double>(actual) - exact) / spacing);
}

std::vector<float> evenlySpaced(float from, float to, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(count - 1));
    return values;
}

/** Each vector path must give the scalar form's bits. */
template <typename In, typename Block, typename Scalar>
void expectEveryPathMatchesScalar(const std::vector<In>& arguments, Block block, Scalar scalar)
{
    std::vector<float> out(arguments.size());
    for (const auto path : VectorPath::supportedPaths())
    {
        // Odd lengths and offsets reach the kernels' remainders.
        for (const int count : {1, 3, 7, 64, 65})
        {
            block(arguments.data() + 1, out.data(), count, path);
            for (int i = 0; i < count; ++i)
            {
                const float expected = scalar(arguments[static_cast<size_t>(i) + 1]);
                ASSERT_EQ(std::memcmp(&out[static_cast<size_t>(i)], &expected, sizeof(float)), 0)
                    << VectorPath::name(path) << " at " << arguments[static_cast<size_t>(i) + 1];
            }
        }
    }
}
} // namespace

// The polynomial tangent replaces the library's for the swept cutoff, every sample, and must round as
// well as the library's double tangent rounded to float: within half a unit in the last place of
// float (correctly rounded) plus a hair for the double-precision polynomial's own error.
constexpr double kUlpBound = 0.5 + 1.0e-6;

TEST(FastMath, TangentIsCorrectlyRoundedUpToTheHighestCutoff)
{
    // Prewarped gains tan(pi * cutoff / rate) for every cutoff from 20 Hz to 0.49 of the rate, and
    // angles approaching pi/2, where the tangent is steepest.
    constexpr long double kPi = 3.141592653589793238462643383279502884L;
    double worst = 0.0;
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (float cutoff = 20.0f; cutoff <= static_cast<float>(0.49 * rate); cutoff *= 1.0003f)
        {
            const double angle = 3.141592653589793 * cutoff / rate;
            worst =
                std::max(worst, errorInUlps(FastMath::tan(angle), std::tan(static_cast<long double>(angle))));
        }
    for (double angle = 1.5; angle < static_cast<double>(kPi / 2) - 1.0e-6; angle += 1.0e-7)
        worst = std::max(worst, errorInUlps(FastMath::tan(angle), std::tan(static_cast<long double>(angle))));
    EXPECT_LE(worst, kUlpBound);
    EXPECT_EQ(FastMath::tan(0.0), 0.0f);
}

TEST(FastMath, EveryPathGivesTheScalarFormsBits)
{
    std::vector<double> cutoffAngles;
    for (const float x : evenlySpaced(0.001f, 1.5f, 80))
        cutoffAngles.push_back(x);
    expectEveryPathMatchesScalar(
        cutoffAngles,
        [](const double* x, float* out, int n, VectorPath::Kind path) { FastMath::tan(x, out, n, path); },
        [](double x) { return FastMath::tan(x); });
}
