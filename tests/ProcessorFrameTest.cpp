#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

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

    /** The input as the processed signal hears it: later by the reported latency, silence before. */
    juce::AudioBuffer<float> heldBack(const juce::AudioBuffer<float>& input) const
    {
        const auto latency = processor.getLatencySamples();
        juce::AudioBuffer<float> later(input.getNumChannels(), input.getNumSamples());
        later.clear();
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            if (latency < input.getNumSamples())
                later.copyFrom(ch, latency, input, ch, 0, input.getNumSamples() - latency);
        return later;
    }

    /** Requires the output to be the input held back by the reported latency, sample for sample. */
    void expectHeldBack(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input) const
    {
        const auto expected = heldBack(input);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ(output.getSample(ch, i), expected.getSample(ch, i)) << "sample " << i;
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
    processor.prepareToPlay(kRate, 64);
    ASSERT_GT(processor.getLatencySamples(), 64) << "the input must be held back across blocks";

    const auto input = sine(1024, 0.7f);
    auto output = input;
    for (int start = 0; start < 1024; start += 64)
    {
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start, 64);
        processor.processBlock(block, midi);
    }
    expectHeldBack(output, input);
}

TEST_F(BlockFrame, AHostsBypassHoldsTheInputBackByTheLatencyToo)
{
    processor.prepareToPlay(kRate, 512);
    const auto input = sine(512, 0.7f);
    auto output = input;
    processor.processBlockBypassed(output, midi);
    expectHeldBack(output, input);
}

TEST_F(BlockFrame, AHostsBypassTakesNonFiniteInputAsSilenceAndLeavesNoneForTheProcessedPath)
{
    processor.prepareToPlay(kRate, 512);
    const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    const auto clean = sine(2048, 0.7f);
    auto input = clean, scrubbed = clean;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = ch; i < 2048; i += 7)
        {
            input.setSample(ch, i, nonFinite[(i / 7) % 3]);
            scrubbed.setSample(ch, i, 0.0f);
        }

    auto output = input;
    for (int start = 0; start < 2048; start += 512)
    {
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start, 512);
        processor.processBlockBypassed(block, midi);
    }
    expectHeldBack(output, scrubbed);

    // The processed path plays out what the bypass held back.
    const auto afterwards = process(sine(512, 0.7f));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(afterwards.getSample(ch, i))) << "sample " << i;
}

// Nothing of the engine is heard once the switch has faded it out or the host bypasses: it sleeps,
// even on loud input, and the input passes as before. Turned back on, it wakes; the switch fades it in
// from silence without a click.
TEST_F(BlockFrame, SwitchedOffOrBypassedTheEngineSleepsAndWakesOnLoudInput)
{
    constexpr int kBlock = 512;
    processor.prepareToPlay(kRate, kBlock);
    const auto secondDifference = [](const juce::AudioBuffer<float>& block)
    {
        float largest = 0.0f;
        for (int i = 2; i < block.getNumSamples(); ++i)
            largest = juce::jmax(largest, std::abs(block.getSample(0, i) - 2.0f * block.getSample(0, i - 1) +
                                                   block.getSample(0, i - 2)));
        return largest;
    };

    for (const bool hostBypasses : {false, true})
    {
        SCOPED_TRACE(hostBypasses ? "host bypass" : "on switch");
        int position = 0;
        const auto nextSine = [&]
        {
            position += kBlock;
            return sine(kBlock, 0.5f, position);
        };

        // The programme's own: the sine's, and the processed signal's while it ran.
        float ownSecondDifference = secondDifference(sine(kBlock, 0.5f));
        for (int b = 0; b < 16; ++b)
            ownSecondDifference = juce::jmax(ownSecondDifference, secondDifference(process(nextSine())));
        ASSERT_FALSE(processor.isEngineAsleep());

        set(onID, hostBypasses ? 1.0f : 0.0f);
        for (int b = 0; b < 3; ++b)
        {
            auto input = nextSine();
            auto output = input;
            if (hostBypasses)
                processor.processBlockBypassed(output, midi);
            else
                processor.processBlock(output, midi);
        }
        EXPECT_TRUE(processor.isEngineAsleep());

        set(onID, 1.0f);
        for (int b = 0; b < 3; ++b)
        {
            const auto output = process(nextSine());
            EXPECT_FALSE(processor.isEngineAsleep());
            if (!hostBypasses) // a host's bypass switches without a fade of its own
            {
                EXPECT_LE(secondDifference(output), ownSecondDifference) << "block " << b;
            }
        }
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
    const auto input = constant(1024, 1.0f);
    const auto dry = heldBack(input);
    const auto output = process(input);

    constexpr int rampLength = 576;
    for (int i = 0; i < 1024; ++i)
    {
        const auto on = juce::jmin(1.0f, static_cast<float>(i + 1) / rampLength);
        const auto angle = on * juce::MathConstants<float>::halfPi;
        const auto expected = dry.getSample(0, i) * (inGain * std::sin(angle) + std::cos(angle));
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
    const auto dry = heldBack(input);
    const auto output = process(input);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            const auto x = dry.getSample(ch, i);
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

// A host may send more than it announced. The block is processed in prepared-size parts through the
// whole frame, exactly as if the host had sent those parts: the tails ring on, the switch's ramp runs
// on across the block and the level meter decays per part.
TEST_F(BlockFrame, LongerBlockThanPreparedIsProcessedInPreparedSizeParts)
{
    TLOndrelUnderwaterEffectAudioProcessor reference;
    for (auto* p : {&processor, &reference})
    {
        p->prepareToPlay(kRate, 512);
        auto* feedback = p->apvts.getParameter(wavesFeedbackID);
        feedback->setValueNotifyingHost(feedback->convertTo0to1(45.0f));
    }

    juce::AudioBuffer<float> input = sine(512 * 6 + 100, 0.5f);
    auto expected = input;
    auto actual = input;
    auto processInBlocks = [this](TLOndrelUnderwaterEffectAudioProcessor& p, juce::AudioBuffer<float>& audio,
                                  std::initializer_list<int> lengths)
    {
        int start = 0;
        for (const int length : lengths)
        {
            if (start == 1024) // the switch goes off here, so its ramp runs across the long block
                p.apvts.getParameter(onID)->setValueNotifyingHost(0.0f);
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start, length);
            p.processBlock(block, midi);
            start += length;
        }
    };
    processInBlocks(reference, expected, {512, 512, 512, 512, 512, 512, 100});
    processInBlocks(processor, actual, {512, 512, 512 * 4 + 100});

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ(actual.getSample(ch, i), expected.getSample(ch, i))
                << "channel " << ch << ", sample " << i;
    EXPECT_EQ(processor.getOutputLevel(), reference.getOutputLevel());
}

// Hosts call reset() when they stop processing (VST3) or re-activate the plug-in: nothing of the
// last playback may come back. What is left is the console's idle output of about 1e-15.
TEST_F(BlockFrame, ResetClearsEveryTail)
{
    processor.prepareToPlay(kRate, 512);
    for (const auto& [id, value] : {std::pair{wavesFeedbackID, 50.0f},
                                    {mixID, 50.0f}, // so that the held-back dry input counts too
                                    {preDelayID, 250.0f},
                                    {wetID, 100.0f},
                                    {spaceModeID, 5.0f},
                                    {resonanceID, 100.0f}})
        set(id, value);

    juce::Random random(5);
    for (int block = 0; block < 100; ++block)
    {
        juce::AudioBuffer<float> noise(2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                noise.setSample(ch, i, random.nextFloat() * 2.0f - 1.0f);
        process(noise);
    }

    processor.reset();
    const float limit = juce::Decibels::decibelsToGain(-120.0f, -200.0f);
    for (int block = 0; block < 200; ++block)
    {
        const auto output = process(constant(512, 0.0f));
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LT(output.getMagnitude(ch, 0, 512), limit) << "block " << block;
    }
}

TEST_F(BlockFrame, OutputLevelHoldsThePeakAndFallsBy085Per512SamplesAt48kHz)
{
    set(mixID, 0.0f);
    processor.prepareToPlay(kRate, 480);
    EXPECT_EQ(processor.getOutputLevel(), 0.0f);

    for (int block = 0; block < 10; ++block)
        process(constant(480, 0.8f));
    ASSERT_LT(processor.getLatencySamples(), 480);
    process(constant(480, 0.0f)); // still ends with the last of the loud input, held back
    EXPECT_NEAR(processor.getOutputLevel(), 0.8f, 1.0e-6f);

    auto expected = static_cast<double>(processor.getOutputLevel());
    for (int block = 0; block < 5; ++block)
    {
        process(constant(480, 0.0f));
        expected *= std::pow(0.85, 480.0 / 512.0);
        EXPECT_NEAR(processor.getOutputLevel(), expected, 1.0e-5 * expected);
    }

    process(constant(480, 3.0f));
    EXPECT_EQ(processor.getOutputLevel(), 1.0f);
}

// At 64 samples a fall per block would leave a peak for 2 ms, too short for the window's 33 ms timer
// to catch; at 2048 it would linger for a second.
TEST_F(BlockFrame, OutputLevelFallsInTheSameTimeAtAnyBlockSizeAndRate)
{
    set(mixID, 0.0f);
    for (const auto rate : {44100.0, 48000.0, 96000.0})
        for (const auto blockSize : {64, 512, 2048})
        {
            processor.prepareToPlay(rate, blockSize);
            // The loud input comes out held back by the latency, so the fall starts at the end of
            // the last block it reaches.
            const auto heldBackBlocks = (processor.getLatencySamples() + blockSize - 1) / blockSize;
            for (int block = 0; block <= heldBackBlocks; ++block)
                process(constant(blockSize, 0.8f));
            for (int block = 0; block < heldBackBlocks; ++block)
                process(constant(blockSize, 0.0f));
            const auto peak = processor.getOutputLevel();
            ASSERT_NEAR(peak, 0.8f, 1.0e-6f);

            // A tenth of the peak, reached between two blocks, at the time the fall between them gives.
            int elapsed = 0;
            float before = peak;
            while (processor.getOutputLevel() > 0.1f * peak && elapsed < 10 * static_cast<int>(rate))
            {
                before = processor.getOutputLevel();
                process(constant(blockSize, 0.0f));
                elapsed += blockSize;
            }
            const auto after = processor.getOutputLevel();
            const auto fallPerSample = std::log(after / before) / blockSize;
            const auto seconds =
                (elapsed - blockSize + std::log(0.1f * peak / before) / fallPerSample) / rate;

            const auto expectedSeconds = std::log(0.1) / std::log(0.85) * 512.0 / 48000.0; // 151 ms
            EXPECT_NEAR(seconds, expectedSeconds, 0.1 * expectedSeconds) << rate << " Hz, " << blockSize;
        }
}

TEST_F(BlockFrame, ResetAndReleaseClearTheOutputLevel)
{
    set(mixID, 0.0f);
    for (const auto& stop : {std::function<void()>([this] { processor.reset(); }),
                             std::function<void()>([this] { processor.releaseResources(); })})
    {
        processor.prepareToPlay(kRate, 512);
        process(constant(512, 0.8f));
        ASSERT_GT(processor.getOutputLevel(), 0.0f);
        stop();
        EXPECT_EQ(processor.getOutputLevel(), 0.0f);
    }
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

TEST_F(BlockFrame, NaNFromAHostKeepsTheOutputAndTheParametersFinite)
{
    processor.prepareToPlay(kRate, 256);
    process(constant(256, 0.5f));

    // A host, or a faulty automation lane, sends NaN to every parameter, as a host's setValue does.
    for (auto* parameter : processor.getParameters())
    {
        parameter->setValue(std::numeric_limits<float>::quiet_NaN());
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
    }

    for (int block = 0; block < 8; ++block)
    {
        const auto output = process(constant(256, 0.5f));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(output.getSample(ch, i))) << "block " << block;
    }
    EXPECT_GT(processor.getOutputLevel(), 0.0f) << "the previous settings go on sounding";

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (dynamic_cast<juce::AudioParameterBool*>(ranged) != nullptr)
            continue; // JUCE's switch keeps what it is given; the frame above keeps its last setting
        const auto raw = processor.apvts.getRawParameterValue(ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE(std::isfinite(raw) && raw >= range.start && raw <= range.end) << ranged->getParameterID();
    }
}

TEST_F(BlockFrame, ANonFiniteOutputNeverLatchesTheOutputLevel)
{
    // The largest finite input, raised by 24 dB, overflows on its way through the engine.
    set(inputID, 24.0f);
    set(mixID, 0.0f);
    processor.prepareToPlay(kRate, 256);
    process(constant(256, std::numeric_limits<float>::max()));
    EXPECT_TRUE(std::isfinite(processor.getOutputLevel()));

    set(inputID, 0.0f);
    for (int block = 0; block < 4; ++block)
    {
        process(constant(256, 0.5f));
        EXPECT_TRUE(std::isfinite(processor.getOutputLevel())) << block;
    }
}
