#include "EngineTestSupport.h"
#include "StereoSpread.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;

EngineSettings withSpread(float percent)
{
    EngineSettings s;
    s.wavesSpread = percent;
    return s;
}

// With L = R the spread adds no mono content: the sum is only scaled by keep = 0.75 and the
// difference is the mid signal, high-passed at 120 Hz and delayed by 8.5 ms.
TEST(StereoSpread, FullSpreadOfAMonoSignalAddsOnlySide)
{
    constexpr int kLength = 6000;
    const auto mono = engine_test::noise(kLength);
    auto left = mono, right = mono;

    StereoSpread spread;
    spread.prepare(kRate);
    spread.process(left.data(), right.data(), kLength, withSpread(100.0f));

    juce::dsp::StateVariableTPTFilter<float> highPass;
    highPass.prepare({kRate, kLength, 1});
    highPass.setType(juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency(120.0f);
    const int delaySamples = static_cast<int>(0.0085 * kRate); // 408
    // The extra delaySamples leave room for the shifted end. Input sample 0 lands at 408, and the
    // samples before it stay zero.
    std::vector<float> side(kLength + delaySamples, 0.0f);
    for (int i = 0; i < kLength; ++i)
        side[static_cast<size_t>(i + delaySamples)] = highPass.processSample(0, mono[static_cast<size_t>(i)]);

    for (size_t i = 0; i < kLength; ++i)
    {
        ASSERT_NEAR(left[i] + right[i], 0.75f * (mono[i] + mono[i]), 1.0e-6f) << "sample " << i;
        ASSERT_NEAR(left[i] - right[i], side[i], 1.0e-6f) << "sample " << i;
    }
}

// Switched off, the spread glides out and then leaves the pair as it is, while its high-pass and delay
// go on hearing the mid: switched on again, it glides in from the signal as it is, not from what it
// heard when it stopped.
TEST(StereoSpread, AtMostOneHundredthOfAPercentLeavesThePairWhileTheStateRunsOn)
{
    constexpr int kLength = 2000;
    const auto a = engine_test::noiseBuffer(2, kLength);
    const auto b = engine_test::noiseBuffer(2, kLength, 0.25f);
    const auto glideLength = static_cast<int>(SettingGlide::kSeconds * kRate);

    auto processed = [](StereoSpread& spread, juce::AudioBuffer<float> block, float percent)
    {
        spread.process(block.getWritePointer(0), block.getWritePointer(1), block.getNumSamples(),
                       withSpread(percent));
        return block;
    };
    auto same = [](const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y, int from)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < x.getNumSamples(); ++i)
                if (x.getSample(ch, i) != y.getSample(ch, i))
                    return false;
        return true;
    };

    StereoSpread paused, continuous;
    paused.prepare(kRate);
    continuous.prepare(kRate);
    processed(paused, a, 40.0f);
    processed(continuous, a, 40.0f);

    const auto glidingOut = processed(paused, b, 0.01f);
    EXPECT_FALSE(same(glidingOut, b, 0));
    EXPECT_TRUE(same(glidingOut, b, glideLength));
    EXPECT_TRUE(same(processed(paused, b, 0.0f), b, 0));
    StereoSpread probe = paused;
    EXPECT_FALSE(same(processed(probe, b, 0.0101f), b, 0));
    processed(continuous, b, 40.0f);
    processed(continuous, b, 40.0f);

    const auto resumed = processed(paused, b, 40.0f);
    const auto reference = processed(continuous, b, 40.0f);
    EXPECT_FALSE(same(resumed, reference, 0));
    EXPECT_TRUE(same(resumed, reference, glideLength));
}
} // namespace
