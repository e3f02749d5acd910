#include "EngineTestSupport.h"
#include "LinearDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The engine's delays must give the samples JUCE's linear delay line gives, fractional delays,
// the longest delay and a delay of 0 included.
TEST(LinearDelayLine, MatchesJuceDelayLineSampleForSample)
{
    constexpr int kChannels = 2;
    constexpr int kMaxDelay = 100;
    constexpr int kBlock = 64;
    const auto input = engine_test::noiseBuffer(kChannels, kBlock * 40);

    LinearDelayLine ours;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference;
    ours.prepare(kChannels, kMaxDelay);
    reference.setMaximumDelayInSamples(kMaxDelay);
    reference.prepare({48000.0, kBlock, kChannels});
    ASSERT_EQ(ours.getMaximumDelayInSamples(), reference.getMaximumDelayInSamples());

    const float delays[] = {0.0f, 1.0f, 2.5f, 37.25f, 99.9f, 100.0f, 13.0f, 0.75f};
    for (int block = 0; block < 40; ++block)
    {
        const float delay = delays[block % 8];
        ours.setDelay(delay);
        reference.setDelay(delay);

        for (int i = 0; i < kBlock; ++i)
            for (int ch = 0; ch < kChannels; ++ch)
            {
                const float x = input.getSample(ch, block * kBlock + i);
                reference.pushSample(ch, x);
                ASSERT_EQ(ours.pushAndPop(ch, x), reference.popSample(ch))
                    << "delay " << delay << ", block " << block << ", sample " << i;
            }
    }
}

// push() leaves the line as running it at a delay of 0 leaves it, across the wrap from the bottom of
// the memory to the top: a longer delay then reads the same history from both.
TEST(LinearDelayLine, PushingLeavesTheLineAsADelayOfZeroDoes)
{
    constexpr int kMaxDelay = 100;
    const auto input = engine_test::noiseBuffer(1, 1000);
    const float* x = input.getReadPointer(0);

    LinearDelayLine pushed, processed;
    pushed.prepare(1, kMaxDelay);
    processed.prepare(1, kMaxDelay);
    std::vector<float> ignored(1000);
    for (const int length : {1, 37, 101, 250})
    {
        pushed.push(0, x, length);
        processed.process(0, x, ignored.data(), length);
        x += length;
    }

    pushed.setDelay(99.0f);
    processed.setDelay(99.0f);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(pushed.pushAndPop(0, 0.0f), processed.pushAndPop(0, 0.0f)) << "sample " << i;
}

TEST(LinearDelayLine, DelayIsLimitedToTheMaximum)
{
    LinearDelayLine line;
    line.prepare(1, 10);
    line.setDelay(25.0f);

    std::vector<float> block(30, 0.0f);
    block[0] = 1.0f;
    line.process(0, block.data(), block.data(), static_cast<int>(block.size()));

    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ(block[i], i == 10 ? 1.0f : 0.0f) << "sample " << i;
}
} // namespace
