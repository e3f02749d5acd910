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

// With no delay, process() copies its blocks through and pushes them into the line in runs: the
// same output as sample by sample, and, across the wrap from the bottom of the memory to the top,
// the same history for a longer delay to read afterwards.
TEST(LinearDelayLine, BlocksWithNoDelayGiveWhatSampleBySampleGives)
{
    constexpr int kMaxDelay = 100;
    const auto input = engine_test::noiseBuffer(1, 1000);
    const float* x = input.getReadPointer(0);

    LinearDelayLine blocks, samples;
    blocks.prepare(1, kMaxDelay);
    samples.prepare(1, kMaxDelay);
    std::vector<float> output(1000);
    for (const int length : {1, 37, 101, 250})
    {
        blocks.process(0, x, output.data(), length);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(output[static_cast<size_t>(i)], samples.pushAndPop(0, x[i])) << "block of " << length;
        x += length;
    }

    blocks.setDelay(99.0f);
    samples.setDelay(99.0f);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(blocks.pushAndPop(0, 0.0f), samples.pushAndPop(0, 0.0f)) << "sample " << i;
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
