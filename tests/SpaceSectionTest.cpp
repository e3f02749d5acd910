#include "ConcertHall.h"
#include "EngineTestSupport.h"
#include "SpaceSection.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;

/** Feeds a buffer through a section in blocks of the given lengths; returns the reverb path (before
    the tone filter) and the section's output. */
struct SpaceRun
{
    juce::AudioBuffer<float> reverb, output;
};

SpaceRun runSpace(SpaceSection& section, const juce::AudioBuffer<float>& input,
                  const std::vector<int>& blocks, const EngineSettings& settings)
{
    const int channels = input.getNumChannels();
    SpaceRun run{juce::AudioBuffer<float>(channels, input.getNumSamples()),
                 juce::AudioBuffer<float>(channels, input.getNumSamples())};
    int start = 0;
    for (const int length : blocks)
    {
        const float* direct[SpaceSection::kMaxChannels] = {};
        float* output[SpaceSection::kMaxChannels] = {};
        for (int ch = 0; ch < channels; ++ch)
        {
            direct[ch] = input.getReadPointer(ch, start);
            output[ch] = run.output.getWritePointer(ch, start);
        }
        section.process(direct, output, channels, length, settings);
        for (int ch = 0; ch < channels; ++ch)
            run.reverb.copyFrom(ch, start, section.getReverb(ch), length);
        start += length;
    }
    return run;
}

std::vector<int> equalBlocks(int total, int length)
{
    std::vector<int> blocks;
    for (int start = 0; start < total; start += length)
        blocks.push_back(std::min(length, total - start));
    return blocks;
}

void expectIdentical(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                     int numChannels)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ(actual.getSample(ch, i), expected.getSample(ch, i))
                << "channel " << ch << ", sample " << i;
}

EngineSettings spaceSettings(int mode = 2, float damp = 50.0f, float preDelay = 0.0f)
{
    EngineSettings s;
    s.spaceMode = mode;
    s.damp = damp;
    s.preDelay = preDelay;
    s.tone = 40.0f;
    s.wet = 100.0f;
    return s;
}

// The hall works in pairs; however the host cuts the stream, odd and even blocks in any order (a
// first block of one sample included), the reverb and the output are those of one long block.
TEST(SpaceSection, ReverbStreamDoesNotDependOnHowTheHostSplitsBlocks)
{
    constexpr int kTotal = 24000;
    for (const int channels : {1, 2})
    {
        const auto input = engine_test::noiseBuffer(channels, kTotal);
        const auto settings = spaceSettings(3, 20.0f, 7.3f);

        SpaceSection whole, split;
        whole.prepare(kRate, kTotal, channels);
        split.prepare(kRate, 700, channels);

        auto blocks = engine_test::irregularBlocks(kTotal - 1, 700);
        blocks.insert(blocks.begin(), 1);
        const auto expected = runSpace(whole, input, {kTotal}, settings);
        const auto actual = runSpace(split, input, blocks, settings);

        SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
        expectIdentical(actual.reverb, expected.reverb, channels);
        expectIdentical(actual.output, expected.output, channels);
    }
}

// The pairing costs exactly one sample: the reverb path is the hall's own output one sample late,
// starting with a zero, with decay and damping mapped from the mode and damp settings.
TEST(SpaceSection, ReverbIsTheHallOutputOneSampleLate)
{
    constexpr int kTotal = 9000;
    const auto input = engine_test::noiseBuffer(2, kTotal);
    const auto settings = spaceSettings(4, 70.0f);

    SpaceSection section;
    section.prepare(kRate, 512, 2);
    const auto run = runSpace(section, input, engine_test::irregularBlocks(kTotal, 512), settings);

    tolvverb::ConcertHall hall;
    hall.setDecay(SpaceSection::decayControl(4));
    hall.setDampGain(1.0f - 0.9f * 0.7f);
    hall.setDampFreq(0.9f - 0.6f * 0.7f);
    juce::AudioBuffer<float> hallOutput(2, kTotal);
    hall.processPairs(input.getReadPointer(0), input.getReadPointer(1), hallOutput.getWritePointer(0),
                      hallOutput.getWritePointer(1), kTotal / 2);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(run.reverb.getSample(ch, 0), 0.0f);
        for (int i = 1; i < kTotal; ++i)
            ASSERT_EQ(run.reverb.getSample(ch, i), hallOutput.getSample(ch, i - 1))
                << "channel " << ch << ", " << i;
    }
}

TEST(SpaceSection, MonoFeedsChannelZeroToBothHallInputs)
{
    constexpr int kTotal = 5000;
    const auto mono = engine_test::noiseBuffer(1, kTotal);
    juce::AudioBuffer<float> stereo(2, kTotal);
    stereo.copyFrom(0, 0, mono, 0, 0, kTotal);
    stereo.copyFrom(1, 0, mono, 0, 0, kTotal);

    SpaceSection monoSection, stereoSection;
    monoSection.prepare(kRate, 256, 1);
    stereoSection.prepare(kRate, 256, 2);
    const auto blocks = equalBlocks(kTotal, 256);
    const auto fromMono = runSpace(monoSection, mono, blocks, spaceSettings());
    const auto fromStereo = runSpace(stereoSection, stereo, blocks, spaceSettings());

    expectIdentical(fromMono.output, fromStereo.output, 1);
}

// Channels above 1 get no reverb: what the section keeps for them is the pre-delayed direct signal,
// which shows the pre-delay to the sample.
TEST(SpaceSection, PreDelayOf250MsIs12000SamplesAt48kHz)
{
    constexpr int kTotal = 16384;
    juce::AudioBuffer<float> input(3, kTotal);
    input.clear();
    input.setSample(2, 5, 1.0f);

    SpaceSection section;
    section.prepare(kRate, 4096, 3);
    const auto run = runSpace(section, input, equalBlocks(kTotal, 4096), spaceSettings(2, 50.0f, 250.0f));

    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(run.reverb.getSample(2, i), i == 12005 ? 1.0f : 0.0f) << "sample " << i;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(run.reverb.getMagnitude(ch, 0, kTotal), 0.0f) << "channel " << ch;
}

TEST(SpaceSection, WetZeroOutputsTheDirectSignalUnchanged)
{
    constexpr int kTotal = 3000;
    const auto input = engine_test::noiseBuffer(2, kTotal);
    auto settings = spaceSettings();
    settings.wet = 0.0f;

    SpaceSection section;
    section.prepare(kRate, 1000, 2);
    const auto run = runSpace(section, input, equalBlocks(kTotal, 1000), settings);

    expectIdentical(run.output, input, 2);
    EXPECT_GT(run.reverb.getMagnitude(0, 0, kTotal), 0.0f); // the hall keeps running
}

TEST(SpaceSection, ModesMapToTheirDesignDecayTimes)
{
    for (int mode = 0; mode < SpaceSection::kNumModes; ++mode)
    {
        tolvverb::ConcertHall hall;
        hall.setDecay(SpaceSection::decayControl(mode));
        EXPECT_NEAR(hall.getDecaySeconds(), SpaceSection::kTailSeconds[mode], 2.0e-3) << "mode " << mode;
    }
    EXPECT_EQ(SpaceSection::decayControl(-4), SpaceSection::decayControl(0));
    EXPECT_EQ(SpaceSection::decayControl(6), SpaceSection::decayControl(5));
}

// A mode or damping change re-tunes the hall but lets the running tail ring on.
TEST(SpaceSection, ChangingModeOrDampKeepsTheTail)
{
    juce::AudioBuffer<float> input(2, 4800);
    input.clear();
    input.setSample(0, 0, 1.0f);
    input.setSample(1, 0, 1.0f);
    juce::AudioBuffer<float> silence(2, 4800);
    silence.clear();

    SpaceSection section;
    section.prepare(kRate, 4800, 2);
    runSpace(section, input, {4800}, spaceSettings(2, 50.0f));
    const auto before = runSpace(section, silence, {4800}, spaceSettings(2, 50.0f));
    const auto after = runSpace(section, silence, {4800}, spaceSettings(0, 100.0f));

    const float levelBefore = before.reverb.getRMSLevel(0, 0, 4800);
    const float levelAfter = after.reverb.getRMSLevel(0, 0, 480);
    EXPECT_GT(levelAfter, 0.1f * levelBefore);
}

TEST(SpaceSection, ResetSilencesTheTailAndRestartsThePairing)
{
    constexpr int kTotal = 6001;
    const auto input = engine_test::noiseBuffer(2, kTotal);
    const auto settings = spaceSettings(5, 0.0f, 3.0f);

    SpaceSection section;
    section.prepare(kRate, 1000, 2);
    const auto blocks = engine_test::irregularBlocks(kTotal, 1000, 3);
    const auto first = runSpace(section, input, blocks, settings);
    section.reset();
    const auto second = runSpace(section, input, blocks, settings);

    expectIdentical(second.output, first.output, 2);
}

// A rest after silence() stands for processed silence: the hall pairs the next samples as it would
// had it processed the rest, which matters for odd lengths.
TEST(SpaceSection, RestingThroughSilenceKeepsThePairingOfProcessedSilence)
{
    constexpr int kBurst = 3001;
    const auto burst = engine_test::noiseBuffer(2, kBurst);
    const auto settings = spaceSettings(1, 30.0f, 5.0f);
    for (const int restLength : {1, 2, 481, 1000})
    {
        SpaceSection processed, rested;
        for (auto* section : {&processed, &rested})
        {
            section->prepare(kRate, 1000, 2);
            runSpace(*section, burst, equalBlocks(kBurst, 1000), settings);
        }
        juce::AudioBuffer<float> silence(2, restLength);
        silence.clear();
        processed.silence();
        runSpace(processed, silence, equalBlocks(restLength, 1000), settings);
        rested.silence();
        rested.rest(restLength, settings);

        const auto expected = runSpace(processed, burst, equalBlocks(kBurst, 1000), settings);
        const auto actual = runSpace(rested, burst, equalBlocks(kBurst, 1000), settings);
        SCOPED_TRACE(restLength);
        expectIdentical(actual.output, expected.output, 2);
    }
}

/** The time the reverb of a mode takes to fall by 60 dB after an impulse, at 48 kHz with the least
    damping: Schroeder's backward-integrated energy of both channels, read where it has fallen to a
    millionth. */
double measureDecay60dB(int mode)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr int kBlock = 4096;
    const double seconds = 3.0 * SpaceSection::kTailSeconds[mode] + 1.0;
    const int blocks = static_cast<int>(seconds * kRate) / kBlock;

    SpaceSection section;
    section.prepare(kRate, kBlock, 2);
    const auto settings = spaceSettings(mode, 0.0f);

    juce::AudioBuffer<float> input(2, kBlock), output(2, kBlock);
    input.clear();
    input.setSample(0, 0, 1.0f);
    input.setSample(1, 0, 1.0f);

    std::vector<double> energy;
    energy.reserve(static_cast<size_t>(blocks) * kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        const float* direct[2] = {input.getReadPointer(0), input.getReadPointer(1)};
        float* out[2] = {output.getWritePointer(0), output.getWritePointer(1)};
        section.process(direct, out, 2, kBlock, settings);
        for (int i = 0; i < kBlock; ++i)
        {
            const double l = section.getReverb(0)[i], r = section.getReverb(1)[i];
            energy.push_back(l * l + r * r);
        }
        input.clear();
    }

    double total = 0.0;
    for (const double e : energy)
        total += e;
    double remaining = total;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        if (remaining <= 1.0e-6 * total)
            return static_cast<double>(i) / kRate;
        remaining -= energy[i];
    }
    return seconds;
}

// The committed table that the processor reports as its tail must be what the hall really does; it
// is longer than the design time because the low band decays 1.5 times slower.
TEST(SpaceSection, MeasuredDecayTableMatchesTheHall)
{
    for (int mode = 0; mode < SpaceSection::kNumModes; ++mode)
    {
        const double measured = measureDecay60dB(mode);
        const double committed = SpaceSection::kMeasuredDecay60dBSeconds[mode];
        EXPECT_NEAR(committed, measured, 0.01 * measured)
            << "mode " << mode << ": measured " << juce::String(measured, 3) << " s";
        EXPECT_GT(committed, SpaceSection::kTailSeconds[mode]) << "mode " << mode;
    }
}

TEST(SpaceSection, TailIsTheModesDecayPlusThePreDelay)
{
    const auto& table = SpaceSection::kMeasuredDecay60dBSeconds;
    EXPECT_DOUBLE_EQ(SpaceSection::tailSeconds(2, 0.0f), table[2]);
    EXPECT_DOUBLE_EQ(SpaceSection::tailSeconds(5, 250.0f), table[5] + 0.25);
    EXPECT_DOUBLE_EQ(SpaceSection::tailSeconds(0, 10.0f), table[0] + 0.01);
    EXPECT_DOUBLE_EQ(SpaceSection::tailSeconds(9, 0.0f), table[5]);
}
} // namespace
