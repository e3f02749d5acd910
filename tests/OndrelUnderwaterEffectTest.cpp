#include "DepthFilter.h"
#include "EngineTestSupport.h"
#include "OndrelUnderwaterEffect.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "SpaceSection.h"
#include "WavesResonator.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;

/** An engine prepared for the given channel count and largest block. */
struct PreparedEngine
{
    PreparedEngine(int numChannels, int maxBlock, const EngineSettings& settings = {})
    {
        engine.settings = settings;
        engine.setRandomSeed(5);
        engine.prepare({kRate, static_cast<juce::uint32>(maxBlock), static_cast<juce::uint32>(numChannels)});
    }

    /** Processes a copy of the input in blocks of the given lengths and returns it. */
    juce::AudioBuffer<float> run(const juce::AudioBuffer<float>& input, const std::vector<int>& blocks)
    {
        juce::AudioBuffer<float> output(input);
        int start = 0;
        for (const int length : blocks)
        {
            juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                           length);
            engine.process(block);
            start += length;
        }
        return output;
    }

    OndrelUnderwaterEffect engine;
};

std::vector<int> equalBlocks(int total, int length)
{
    return std::vector<int>(static_cast<size_t>(total / length), length);
}

EngineSettings busySettings()
{
    EngineSettings s;
    s.wavesMode = 1;
    s.wavesFeedback = 70.0f;
    s.wavesSpread = 80.0f;
    s.wavesRate = 3.0f;
    s.cutoffHz = 900.0f;
    s.resonance = 60.0f;
    s.slope = 2;
    s.lfoShape = 1;
    s.lfoRate = 6.0f;
    s.lfoDepth = 70.0f;
    s.spaceMode = 1;
    s.preDelay = 12.5f;
    s.tone = 30.0f;
    s.wet = 60.0f;
    return s;
}

void expectIdentical(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                     int channel, int expectedChannel)
{
    for (int i = 0; i < expected.getNumSamples(); ++i)
        ASSERT_EQ(actual.getSample(channel, i), expected.getSample(expectedChannel, i))
            << "channel " << channel << ", sample " << i;
}

// Blocks of any length, also longer than prepared ones (processed in prepared-size parts), give the
// same output: every stage carries its state across block boundaries.
TEST(OndrelUnderwaterEffect, OutputDoesNotDependOnBlockLengths)
{
    constexpr int kTotal = 3 * 4096;
    const auto input = engine_test::noiseBuffer(2, kTotal);

    PreparedEngine reference(2, 512, busySettings()), irregular(2, 512, busySettings()),
        longBlocks(2, 300, busySettings());
    const auto expected = reference.run(input, equalBlocks(kTotal, 512));
    const auto fromIrregular = irregular.run(input, engine_test::irregularBlocks(kTotal, 512));
    const auto fromLong = longBlocks.run(input, equalBlocks(kTotal, 4096));

    for (int ch = 0; ch < 2; ++ch)
    {
        expectIdentical(fromIrregular, expected, ch, ch);
        expectIdentical(fromLong, expected, ch, ch);
    }
}

// On a mono bus the spread is skipped, the equaliser hears channel 0 on both inputs and the console's
// second channel runs on a copy of channel 0: exactly what channel 0 of a stereo bus carrying the same
// signal twice gives with the spread off.
TEST(OndrelUnderwaterEffect, MonoIsChannelZeroOfAnIdenticalStereoPairWithoutSpread)
{
    constexpr int kTotal = 8192;
    const auto mono = engine_test::noiseBuffer(1, kTotal);
    juce::AudioBuffer<float> stereo(2, kTotal);
    stereo.copyFrom(0, 0, mono, 0, 0, kTotal);
    stereo.copyFrom(1, 0, mono, 0, 0, kTotal);

    auto withoutSpread = busySettings();
    withoutSpread.wavesSpread = 0.0f;

    PreparedEngine monoEngine(1, 512, busySettings()), stereoEngine(2, 512, withoutSpread);
    const auto fromMono = monoEngine.run(mono, equalBlocks(kTotal, 512));
    const auto fromStereo = stereoEngine.run(stereo, equalBlocks(kTotal, 512));

    expectIdentical(fromMono, fromStereo, 0, 0);
}

// Channels above 1 pass the depth filter, the waves and the wet sum, but no equaliser, no hall and no
// console; and they leave channels 0 and 1 exactly as a stereo engine makes them.
TEST(OndrelUnderwaterEffect, ChannelsAboveOneSkipEqualiserHallAndConsole)
{
    constexpr int kTotal = 4096;
    auto settings = busySettings();
    const auto stereo = engine_test::noiseBuffer(2, kTotal);
    juce::AudioBuffer<float> wide(4, kTotal);
    wide.clear();
    wide.copyFrom(0, 0, stereo, 0, 0, kTotal);
    wide.copyFrom(1, 0, stereo, 1, 0, kTotal);
    const auto third = engine_test::noise(kTotal, 0.5f, 99);
    wide.copyFrom(2, 0, third.data(), kTotal);

    PreparedEngine stereoEngine(2, 1024, settings), wideEngine(4, 1024, settings);
    const auto fromStereo = stereoEngine.run(stereo, equalBlocks(kTotal, 1024));
    const auto fromWide = wideEngine.run(wide, equalBlocks(kTotal, 1024));
    expectIdentical(fromWide, fromStereo, 0, 0);
    expectIdentical(fromWide, fromStereo, 1, 1);

    // A silent channel stays exactly silent: no reverb of channels 0 and 1, no console offset.
    EXPECT_EQ(fromWide.getMagnitude(3, 0, kTotal), 0.0f);

    // Without wet, a channel above 1 is the depth filter plus the waves, nothing else.
    settings.wet = 0.0f;
    PreparedEngine dryWide(4, 1024, settings);
    const auto fromDryWide = dryWide.run(wide, equalBlocks(kTotal, 1024));

    DepthFilter depth;
    WavesResonator waves;
    depth.prepare(kRate);
    waves.prepare(kRate);
    std::vector<float> filtered(kTotal), waved(kTotal);
    const float* in = third.data();
    float* filteredOut = filtered.data();
    float* wavesOut = waved.data();
    for (int start = 0; start < kTotal; start += 1024)
    {
        const float* blockIn = in + start;
        float* blockFiltered = filteredOut + start;
        float* blockWaves = wavesOut + start;
        depth.process(&blockIn, &blockFiltered, 1, 1024, settings);
        waves.process(&blockIn, &blockWaves, 1, 1024, settings);
    }
    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(fromDryWide.getSample(2, i),
                  waved[static_cast<size_t>(i)] + filtered[static_cast<size_t>(i)])
            << "sample " << i;
}

// A reset restarts every tail: afterwards the engine sounds like a freshly prepared one, except for
// the console's few milliseconds of filter memory, which a reset deliberately keeps.
TEST(OndrelUnderwaterEffect, ResetRestartsAllTails)
{
    constexpr int kTotal = 48000;
    auto settings = busySettings();
    settings.spaceMode = 5;
    const auto loud = engine_test::noiseBuffer(2, kTotal, 1.0f);
    const auto probe = engine_test::noiseBuffer(2, kTotal, 0.3f);

    PreparedEngine fresh(2, 512, settings), used(2, 512, settings), notReset(2, 512, settings);
    used.run(loud, equalBlocks(kTotal, 512));
    notReset.run(loud, equalBlocks(kTotal, 512));
    used.engine.reset();

    const auto expected = fresh.run(probe, equalBlocks(kTotal, 512));
    const auto afterReset = used.run(probe, equalBlocks(kTotal, 512));
    const auto withTail = notReset.run(probe, equalBlocks(kTotal, 512));

    const int settled = kTotal / 10;
    for (int ch = 0; ch < 2; ++ch)
    {
        float resetDifference = 0.0f, tailDifference = 0.0f;
        for (int i = settled; i < kTotal; ++i)
        {
            resetDifference =
                std::max(resetDifference, std::abs(afterReset.getSample(ch, i) - expected.getSample(ch, i)));
            tailDifference =
                std::max(tailDifference, std::abs(withTail.getSample(ch, i) - expected.getSample(ch, i)));
        }
        EXPECT_LT(resetDifference, 1.0e-5f) << "channel " << ch;
        EXPECT_GT(tailDifference, 1.0e-2f) << "channel " << ch;
    }
}

// The random LFO shape draws from a generator seeded per instance; a given seed repeats.
TEST(OndrelUnderwaterEffect, RandomShapeRepeatsForAGivenSeed)
{
    constexpr int kTotal = 48000;
    auto settings = busySettings();
    settings.lfoShape = 4;
    settings.lfoRate = 20.0f;
    settings.lfoDepth = 100.0f;
    const auto input = engine_test::noiseBuffer(2, kTotal);

    PreparedEngine first(2, 512, settings), second(2, 512, settings);
    const auto a = first.run(input, equalBlocks(kTotal, 512));
    const auto b = second.run(input, equalBlocks(kTotal, 512));
    expectIdentical(a, b, 0, 0);

    PreparedEngine reseeded(2, 512, settings);
    reseeded.engine.setRandomSeed(6);
    const auto c = reseeded.run(input, equalBlocks(kTotal, 512));
    float difference = 0.0f;
    for (int i = 0; i < kTotal; ++i)
        difference = std::max(difference, std::abs(a.getSample(0, i) - c.getSample(0, i)));
    EXPECT_GT(difference, 1.0e-3f);
}
// The depth control maps exponentially onto the base cutoff: 14 kHz at 0, about 529 Hz half-way and
// 20 Hz at 100.
TEST(OndrelUnderwaterEffect, DepthSetsTheBaseCutoffFrom14kHzTo20Hz)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    auto* depth = processor.apvts.getParameter(depthID);
    const std::pair<float, float> cases[] = {{0.0f, 14000.0f}, {50.0f, 529.15f}, {100.0f, 20.0f}};
    for (const auto& [percent, hz] : cases)
    {
        depth->setValueNotifyingHost(depth->convertTo0to1(percent));
        EXPECT_NEAR(processor.getEngineSettings().cutoffHz, hz, hz * 1.0e-4f) << "depth " << percent;
    }
}
// Non-finite samples handed to the engine itself (the processor's frame replaces them before) reach
// every stage's state. The engine must not stay silent or turn non-finite: it resets, and once the
// reverb's tail of the reset has passed it sounds as an engine that never saw them.
TEST(OndrelUnderwaterEffect, RecoversFromNonFiniteInputAtTheNextBlock)
{
    EngineSettings settings;
    settings.spaceMode = 0;
    settings.wavesFeedback = 45.0f;
    const int tail = static_cast<int>(SpaceSection::tailSeconds(0, 0.0f) * kRate);
    const int total = 2048 + tail + static_cast<int>(kRate);
    auto input = engine_test::noiseBuffer(2, total, 0.3f);
    const auto clean = PreparedEngine(2, 512, settings).run(input, equalBlocks(total, 512));

    input.setSample(0, 100, NAN);
    input.setSample(1, 700, INFINITY);
    input.setSample(0, 1500, -INFINITY);
    const auto poisoned = PreparedEngine(2, 512, settings).run(input, equalBlocks(total, 512));

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LT(engine_test::peakOrInfinity(poisoned.getReadPointer(ch), total), 100.0f)
            << "channel " << ch;
        const int window = static_cast<int>(kRate);
        const auto last = total - window;
        const double ratio = poisoned.getRMSLevel(ch, last, window) / clean.getRMSLevel(ch, last, window);
        EXPECT_NEAR(20.0 * std::log10(ratio), 0.0, 1.0) << "channel " << ch;
        // Each poisoned part ends its own block early; the block after it is sound again.
        EXPECT_GT(poisoned.getRMSLevel(ch, 2048, 512), 0.1 * clean.getRMSLevel(ch, 2048, 512))
            << "channel " << ch;
    }
}
} // namespace
