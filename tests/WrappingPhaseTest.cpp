#include "WrappingPhase.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
struct Steps
{
    float phase;
    int wraps;
};

Steps stepOneByOne(float phase, float increment, int numSteps)
{
    int wraps = 0;
    for (int i = 0; i < numSteps; ++i)
        wraps += WrappingPhase::step(phase, increment) ? 1 : 0;
    return {phase, wraps};
}

void expectSkipEqualsSteps(float phase, float increment, int numSteps)
{
    const auto expected = stepOneByOne(phase, increment, numSteps);
    float skipped = phase;
    const int wraps = WrappingPhase::skip(skipped, increment, numSteps);
    ASSERT_EQ(std::memcmp(&skipped, &expected.phase, sizeof skipped), 0)
        << "from " << phase << " by " << increment << " for " << numSteps << ": " << skipped << " instead of "
        << expected.phase;
    ASSERT_EQ(wraps, expected.wraps) << "from " << phase << " by " << increment << " for " << numSteps;
}
} // namespace

// The cases where the rounding changes: from 0, across powers of two, at the wrap, an increment below
// half the spacing of the phase, increments that tie with the spacing, and many wraps.
TEST(WrappingPhase, SkippingGivesWhatSingleStepsGiveBitForBit)
{
    struct Case
    {
        float phase, increment;
        int numSteps;
    };
    const Case cases[] = {{0.0f, 1.0e-5f, 100000},
                          {0.499999f, 3.0e-6f, 10},
                          {0.9999f, 2.0e-5f, 20},
                          {0.75f, 1.0e-9f, 4096},
                          {0.75f, 0.5f * 5.9604645e-8f, 64}, // exactly half the spacing
                          {0.75f, 1.5f * 5.9604645e-8f, 64},
                          {0.3f, 0.125f, 1000},
                          {0.0f, 0.999f, 50},
                          {0.6f, 0.0f, 100},
                          {0.2f, 2.0e-4f, 0}};
    for (const auto& c : cases)
        expectSkipEqualsSteps(c.phase, c.increment, c.numSteps);
}

// The LFOs' rates from 0.01 to 20 Hz at rates from 22.05 to 192 kHz, from any phase, for the lengths
// a host's blocks and a long sleep take.
TEST(WrappingPhase, SkippingMatchesSingleStepsOverTheModulatorsRanges)
{
    juce::Random random(99);
    for (int trial = 0; trial < 3000; ++trial)
    {
        const double hz = 0.01 * std::pow(2000.0, random.nextDouble());
        const double rate = 22050.0 * std::pow(192000.0 / 22050.0, random.nextDouble());
        const auto increment = static_cast<float>(hz / rate);
        const float phase = trial % 5 == 0 ? 0.0f : random.nextFloat();
        const int numSteps = trial % 7 == 0 ? random.nextInt(200000) : random.nextInt(4097);
        expectSkipEqualsSteps(phase, increment, numSteps);
    }
}
