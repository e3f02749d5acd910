/*
 * Runs TptFilter side by side with JUCE's state variable TPT filter on the same noise and demands
 * identical floats, once for each of the three responses. The object and the static step function
 * are advanced in parallel, each with its own stored state, so a difference in either is caught at
 * the sample where it first appears. A separate test checks that reset leaves no channel with
 * remembered signal.
 */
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

// GoogleTest finds this function by its name and argument type and uses it to print the parameter
// in failures. The array index relies on the enumerators having the values 0, 1 and 2 in this
// order.
void PrintTo(const TypePair& types, std::ostream* out)
{
    const char* names[] = {"low-pass", "band-pass", "high-pass"};
    *out << names[static_cast<int>(types.ours)];
}

class TptFilterMatchesJuce : public ::testing::TestWithParam<TypePair>
{
};

// The static step yields all three responses at once, so the one under test has to be selected
// afterwards.
float pick(const TptFilter::Outputs& y, TptFilter::Type type)
{
    return type == TptFilter::Type::lowpass ? y.lowpass
                                            : (type == TptFilter::Type::bandpass ? y.bandpass : y.highpass);
}

// The engine relies on this filter producing JUCE's samples exactly, through the object and through
// the static arithmetic the depth filter uses to share one tangent between stages, also when the
// rate changes under a stored cutoff.
TEST_P(TptFilterMatchesJuce, SampleForSampleUnderSweepsResonanceChangesAndRePrepare)
{
    constexpr int kChannels = 2;
    constexpr int kBlock = 256;
    const auto input = engine_test::noiseBuffer(kChannels, kBlock * 8);
    const auto type = GetParam().ours;

    TptFilter ours;
    JuceFilter reference;
    // State for the static path, one pair per channel, carried from sample to sample.
    float s1[kChannels] = {}, s2[kChannels] = {};
    ours.setType(type);
    reference.setType(GetParam().juce);

    for (const double rate : {44100.0, 96000.0})
    {
        ours.prepare(rate);
        reference.prepare({rate, static_cast<juce::uint32>(kBlock), kChannels});
        // Preparing the JUCE filter clears its state, so the hand-held state must start again from
        // zero too.
        std::fill(std::begin(s1), std::end(s1), 0.0f);
        std::fill(std::begin(s2), std::end(s2), 0.0f);

        for (int block = 0; block < 4; ++block)
        {
            // The four blocks use resonances of 0.5, 1.8, 3.1 and 4.4.
            const float resonance = 0.5f + 1.3f * static_cast<float>(block);
            ours.setResonance(resonance);
            reference.setResonance(resonance);
            const float R2 = TptFilter::dampingTerm(resonance);

            for (int i = 0; i < kBlock; ++i)
            {
                const int n = block * kBlock + i;
                // An exponential sweep from 30 Hz to just under 18 kHz, below half of both rates.
                // Halfway, at n = 350, it is 30 * sqrt(600), about 735 Hz; at n = 700 it jumps
                // back to 30 Hz.
                const auto cutoffHz = static_cast<float>(30.0 * std::pow(600.0, (n % 700) / 700.0));
                ours.setCutoffFrequency(cutoffHz);
                reference.setCutoffFrequency(cutoffHz);
                const float g = TptFilter::cutoffGain(cutoffHz, rate);
                const float h = TptFilter::normaliser(g, R2);

                for (int ch = 0; ch < kChannels; ++ch)
                {
                    const float x = input.getSample(ch, n);
                    // Processing advances the filter's state, so the result is kept and compared
                    // twice instead of being computed twice.
                    const float expected = reference.processSample(ch, x);
                    ASSERT_EQ(ours.processSample(ch, x), expected) << "rate " << rate << ", sample " << n;
                    ASSERT_EQ(pick(TptFilter::step(x, s1[ch], s2[ch], g, h, g + R2), type), expected)
                        << "static arithmetic, rate " << rate << ", sample " << n;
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

    // With silence going in, an output of exactly zero means that nothing of the earlier 1.0 is
    // left in the state.
    for (int ch = 0; ch < TptFilter::kMaxChannels; ++ch)
        EXPECT_EQ(filter.processSample(ch, 0.0f), 0.0f) << "channel " << ch;
}
} // namespace
