#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr float kLeak = -4.371139e-08f; // cos(pi/2) in single precision: the bypass path never fully closes

class BlockFrame : public ::testing::Test
{
protected:
    void set(const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    static juce::AudioBuffer<float> constant(int numSamples, float value, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer(numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), value, numSamples);
        return buffer;
    }

    static juce::AudioBuffer<float> sine(int numSamples, float amplitude, int offset = 0)
    {
        juce::AudioBuffer<float> buffer(2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample(
                    ch, i,
                    amplitude * std::sin(0.05f * static_cast<float>(i + offset) + static_cast<float>(ch)));
        return buffer;
    }

    juce::AudioBuffer<float> process(juce::AudioBuffer<float> buffer)
    {
        processor.processBlock(buffer, midi);
        return buffer;
    }

    TLOndrelUnderwaterEffectAudioProcessor processor;
    juce::MidiBuffer midi;
};
} // namespace

TEST(BusLayouts, AcceptOnlyEqualMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    const Case cases[] = {
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::mono(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::stereo(), Set::quadraphonic(), false},
        {Set::disabled(), Set::disabled(), false},
    };

    TLOndrelUnderwaterEffectAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.isBusesLayoutSupported(layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST_F(BlockFrame, SwitchedOffPassesTheUntouchedInputWhateverTheSettings)
{
    set(onID, 0.0f);
    set(inputID, 12.0f);
    set(outputID, -6.0f);
    set(mixID, 40.0f);
    processor.prepareToPlay(kRate, 256);

    for (int block = 0; block < 4; ++block)
    {
        const auto input = sine(256, 0.7f, block * 256);
        const auto output = process(input);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i));
    }
}

TEST_F(BlockFrame, SwitchingOnCrossfadesWithEqualPowerOver12Milliseconds)
{
    // With mix at 0 the processed path is the input times the input gain, independent of the engine.
    constexpr float inGainDb = 6.0f;
    const auto inGain = juce::Decibels::decibelsToGain(inGainDb);
    set(onID, 0.0f);
    set(mixID, 0.0f);
    set(inputID, inGainDb);
    processor.prepareToPlay(kRate, 1024);

    set(onID, 1.0f);
    const auto output = process(constant(1024, 1.0f));

    constexpr int rampLength = 576;
    for (int i = 0; i < 1024; ++i)
    {
        const auto on = juce::jmin(1.0f, static_cast<float>(i + 1) / rampLength);
        const auto angle = on * juce::MathConstants<float>::halfPi;
        const auto expected = inGain * std::sin(angle) + std::cos(angle);
        ASSERT_NEAR(output.getSample(0, i), expected, 1.0e-5f) << "sample " << i;
        ASSERT_EQ(output.getSample(1, i), output.getSample(0, i));
    }
}

TEST_F(BlockFrame, MixAtZeroGivesTheGainedInputPlusTheTinyBypassLeak)
{
    set(mixID, 0.0f);
    set(inputID, 3.0f);
    set(outputID, -9.0f);
    processor.prepareToPlay(kRate, 512);

    const auto inGain = juce::Decibels::decibelsToGain(3.0f, -24.0f);
    const auto outGain = juce::Decibels::decibelsToGain(-9.0f, -24.0f);
    const auto input = sine(512, 0.5f);
    const auto output = process(input);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            const auto x = input.getSample(ch, i);
            ASSERT_EQ(output.getSample(ch, i), ((x * inGain) * outGain) * 1.0f + x * kLeak);
        }
}

TEST_F(BlockFrame, InputAtMinus24DecibelsFeedsTheEngineExactSilence)
{
    // Whatever the input, the engine must then produce what it produces for silence; only the
    // bypass leak still carries the input.
    TLOndrelUnderwaterEffectAudioProcessor silentReference;
    for (auto* p : {&processor, &silentReference})
    {
        auto* input = p->apvts.getParameter(inputID);
        input->setValueNotifyingHost(input->convertTo0to1(-24.0f));
        p->prepareToPlay(kRate, 512);
    }

    for (int block = 0; block < 8; ++block)
    {
        const auto input = sine(512, 0.9f, block * 512);
        const auto output = process(input);
        auto silence = constant(512, 0.0f);
        silentReference.processBlock(silence, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR(output.getSample(ch, i) - input.getSample(ch, i) * kLeak,
                            silence.getSample(ch, i), 1.0e-6f);
    }
}

TEST_F(BlockFrame, LongerBlockThanPreparedReprepares)
{
    processor.prepareToPlay(kRate, 512);
    set(onID, 0.0f);
    process(sine(512, 0.5f)); // the 576-sample ramp towards "off" is still running after this block

    // The re-prepare settles the switch at its parameter value, so the longer block is pure bypass.
    const auto input = sine(1024, 0.5f, 512);
    const auto output = process(input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i)) << "sample " << i;
}

TEST_F(BlockFrame, OutputLevelHoldsThePeakAndDecaysPerBlock)
{
    set(mixID, 0.0f);
    processor.prepareToPlay(kRate, 480);
    EXPECT_EQ(processor.getOutputLevel(), 0.0f);

    for (int block = 0; block < 10; ++block)
        process(constant(480, 0.8f));
    EXPECT_NEAR(processor.getOutputLevel(), 0.8f, 1.0e-6f);

    auto expected = processor.getOutputLevel();
    for (int block = 0; block < 5; ++block)
    {
        process(constant(480, 0.0f));
        expected *= 0.85f;
        EXPECT_FLOAT_EQ(processor.getOutputLevel(), expected);
    }

    process(constant(480, 3.0f));
    EXPECT_EQ(processor.getOutputLevel(), 1.0f);
}

TEST_F(BlockFrame, EmptyBlocksAndBlocksWithoutChannelsAreHarmless)
{
    processor.prepareToPlay(kRate, 256);
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, midi);
    juce::AudioBuffer<float> noChannels(0, 64);
    processor.processBlock(noChannels, midi);
    SUCCEED();
}
