#include "EngineTestSupport.h"
#include "TptFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
using JuceFilter = juce::dsp::StateVariableTPTFilter<float>;

struct TypePair
{
    TptFilter::Type ours;
    juce::dsp::StateVariableTPTFilterType juce;
};

class TptFilterMatchesJuce : public ::testing::TestWithParam<TypePair>
{
};

// The engine relies on this filter producing JUCE's samples exactly, also when its cutoff is set
// through a shared, precomputed gain every sample and when the rate changes under a stored cutoff.
TEST_P(TptFilterMatchesJuce, SampleForSampleUnderSweepsResonanceChangesAndRePrepare)
{
    constexpr int kChannels = 2;
    constexpr int kBlock = 256;
    const auto input = engine_test::noiseBuffer(kChannels, kBlock * 8);

    TptFilter ours;
    JuceFilter reference;
    ours.setType(GetParam().ours);
    reference.setType(GetParam().juce);

    for (const double rate : {44100.0, 96000.0})
    {
        ours.prepare(rate);
        reference.prepare({rate, static_cast<juce::uint32>(kBlock), kChannels});

        for (int block = 0; block < 4; ++block)
        {
            const float resonance = 0.5f + 1.3f * static_cast<float>(block);
            ours.setResonance(resonance);
            reference.setResonance(resonance);

            for (int i = 0; i < kBlock; ++i)
            {
                const int n = block * kBlock + i;
                const auto cutoffHz = static_cast<float>(30.0 * std::pow(600.0, (n % 700) / 700.0));
                if (i % 2 == 0)
                    ours.setCutoff(TptFilter::makeCutoff(cutoffHz, rate));
                else
                    ours.setCutoffFrequency(cutoffHz);
                reference.setCutoffFrequency(cutoffHz);

                for (int ch = 0; ch < kChannels; ++ch)
                {
                    const float x = input.getSample(ch, n);
                    ASSERT_EQ(ours.processSample(ch, x), reference.processSample(ch, x))
                        << "rate " << rate << ", sample " << n << ", channel " << ch;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, TptFilterMatchesJuce,
                         ::testing::Values(TypePair{TptFilter::Type::lowpass, JuceFilter::Type::lowpass},
                                           TypePair{TptFilter::Type::bandpass, JuceFilter::Type::bandpass},
                                           TypePair{TptFilter::Type::highpass, JuceFilter::Type::highpass}));

TEST(TptFilter, ResetClearsEveryChannel)
{
    TptFilter filter;
    filter.prepare(48000.0);
    for (int ch = 0; ch < TptFilter::kMaxChannels; ++ch)
        filter.processSample(ch, 1.0f);

    filter.reset();

    for (int ch = 0; ch < TptFilter::kMaxChannels; ++ch)
        EXPECT_EQ(filter.processSample(ch, 0.0f), 0.0f) << "channel " << ch;
}
} // namespace
