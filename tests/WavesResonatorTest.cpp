#include "EngineTestSupport.h"
#include "WavesResonator.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr double kRate = 48000.0;

/** Runs one mono block through the resonator and returns its output. */
std::vector<float> resonate(WavesResonator& resonator, const std::vector<float>& input,
                            const EngineSettings& s)
{
    std::vector<float> output(input.size());
    const float* in = input.data();
    float* out = output.data();
    resonator.process(&in, &out, 1, static_cast<int>(input.size()), s);
    return output;
}

TEST(WavesResonator, TuningPerMode)
{
    EXPECT_EQ(WavesResonator::resonatorCutoff(0), 50.0f);
    EXPECT_EQ(WavesResonator::resonatorCutoff(1), 150.0f);
    EXPECT_EQ(WavesResonator::resonatorCutoff(2), 350.0f);
    EXPECT_EQ(WavesResonator::resonatorCutoff(3), 600.0f);
    EXPECT_EQ(WavesResonator::resonatorCutoff(-1), 600.0f);
    EXPECT_EQ(WavesResonator::resonatorCutoff(4), 600.0f);
}

// Depth 0 silences the waves, but the resonator keeps running, so raising the depth later continues
// from a warm state rather than from silence.
TEST(WavesResonator, DepthZeroGivesZerosWhileTheResonatorRuns)
{
    const auto first = engine_test::noise(3000, 0.5f, 3);
    const auto second = engine_test::noise(3000, 0.5f, 4);
    EngineSettings silent, audible;
    silent.wavesDepth = 0.0f;
    audible.wavesDepth = 80.0f;

    WavesResonator muted, always;
    muted.prepare(kRate);
    always.prepare(kRate);

    for (const float sample : resonate(muted, first, silent))
        ASSERT_EQ(sample, 0.0f);
    resonate(always, first, audible);

    // The muted resonator's depth glides up; from then on it gives what the one that always sounded
    // gives, since its state kept running.
    const auto glided = resonate(muted, second, audible);
    const auto reference = resonate(always, second, audible);
    const auto glideLength = static_cast<std::ptrdiff_t>(SettingGlide::kSeconds * kRate);
    EXPECT_NE(glided, reference);
    EXPECT_TRUE(std::equal(glided.begin() + glideLength, glided.end(), reference.begin() + glideLength));
}

// At depth 100 the output is the band-pass signal scaled by 0.5 + 0.5 sin(2 pi rate t), starting
// half-way up and rising.
TEST(WavesResonator, ModulationFollowsARaisedSineFromItsMidpoint)
{
    EngineSettings s;
    s.wavesMode = 2;
    s.wavesDepth = 100.0f;
    s.wavesRate = 1.0f;
    const int length = static_cast<int>(kRate);
    const auto input = engine_test::noise(length, 0.5f, 5);

    WavesResonator resonator;
    resonator.prepare(kRate);
    const auto output = resonate(resonator, input, s);

    juce::dsp::StateVariableTPTFilter<float> bandPass;
    bandPass.prepare({kRate, static_cast<juce::uint32>(length), 1});
    bandPass.setType(juce::dsp::StateVariableTPTFilterType::bandpass);
    bandPass.setResonance(2.0f);
    bandPass.setCutoffFrequency(350.0f);

    for (int i = 0; i < length; ++i)
    {
        const float bp = bandPass.processSample(0, input[static_cast<size_t>(i)]);
        const double expectedGain = 0.5 + 0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * i / kRate);
        // The phase adds up in single precision, so it drifts by about 1e-3 over a second.
        ASSERT_NEAR(output[static_cast<size_t>(i)], bp * expectedGain, 5.0e-3 * std::abs(bp) + 1.0e-7)
            << "sample " << i;
    }
}

// Full feedback recirculates 95 % of the output through tanh: loud input saturates instead of
// running away, in every tuning.
TEST(WavesResonator, FullFeedbackStaysBounded)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        EngineSettings s;
        s.wavesMode = mode;
        s.wavesFeedback = 100.0f;
        s.wavesDepth = 100.0f;
        s.wavesRate = 20.0f;

        std::vector<float> input(static_cast<size_t>(kRate) * 4);
        const float tuning = WavesResonator::resonatorCutoff(mode);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 16.0f * std::sin(2.0f * juce::MathConstants<float>::pi * tuning *
                                        static_cast<float>(i) / static_cast<float>(kRate));

        WavesResonator resonator;
        resonator.prepare(kRate);
        const auto output = resonate(resonator, input, s);

        const int second = static_cast<int>(kRate);
        const float early = engine_test::peakOrInfinity(output.data(), second);
        const float late = engine_test::peakOrInfinity(output.data() + 3 * second, second);
        EXPECT_TRUE(std::isfinite(late)) << "mode " << mode;
        EXPECT_LT(late, 1.05f * early) << "mode " << mode;
        EXPECT_LT(late, 200.0f) << "mode " << mode;
    }
}

TEST(WavesResonator, ResetRestartsPhaseAndClearsFeedback)
{
    EngineSettings s;
    s.wavesFeedback = 60.0f;
    s.wavesRate = 3.0f;
    const auto input = engine_test::noise(5000);

    WavesResonator resonator;
    resonator.prepare(kRate);
    const auto first = resonate(resonator, input, s);
    resonator.reset();
    EXPECT_EQ(resonate(resonator, input, s), first);
}
} // namespace
