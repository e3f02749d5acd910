#include "EngineTestSupport.h"
#include "OndrelUnderwaterEffect.h"
#include "SleepGate.h"
#include "WavesResonator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
// Odd, so that the sleeps last odd numbers of samples and the hall's pairing must follow them.
constexpr int kBlock = 481;
constexpr int kChannels = 2;
// A sleeping engine may differ from one that never slept by no more than this: -120 dB full scale.
constexpr float kTolerance = 1.0e-6f;

int samplesOf(double seconds, double rate = kRate)
{
    return static_cast<int>(seconds * rate);
}

/** A stretch of the programme: noise or a sine at some level, or silence (level 0). */
struct Stretch
{
    double seconds;
    float level;
    bool sine;
};

/** Bursts of noise and of a sine, each followed by a silence long enough for the short hall's tail to
    fall below the floor and the engine to sleep. */
const std::vector<Stretch> kProgramme = {{0.3, 0.5f, false},  {15.0, 0.0f, false}, {0.4, 0.3f, true},
                                         {15.0, 0.0f, false}, {0.3, 0.5f, false},  {1.0, 0.0f, false}};

juce::AudioBuffer<float> renderProgramme(double rate = kRate)
{
    int total = 0;
    for (const auto& stretch : kProgramme)
        total += samplesOf(stretch.seconds, rate);
    juce::AudioBuffer<float> programme(kChannels, total);
    programme.clear();

    int start = 0;
    for (const auto& stretch : kProgramme)
    {
        const int length = samplesOf(stretch.seconds, rate);
        for (int ch = 0; ch < kChannels; ++ch)
        {
            const auto noise = engine_test::noise(length, stretch.level, 3 + start + ch);
            for (int i = 0; i < length; ++i)
            {
                const auto phase = 2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate;
                const auto sample = stretch.sine ? stretch.level * static_cast<float>(std::sin(phase + ch))
                                                 : noise[static_cast<size_t>(i)];
                programme.setSample(ch, start + i, sample);
            }
        }
        start += length;
    }
    return programme;
}

/** What an engine gave out for the programme, and whether it slept at the end of each block. */
struct Run
{
    juce::AudioBuffer<float> output;
    std::vector<bool> asleep;
};

/** A setting moved at one moment of the programme, the same for every engine that plays it. */
struct Move
{
    const char* name;
    void (*apply)(EngineSettings&);
};

Run run(const EngineSettings& settings, bool sleepAllowed, const juce::AudioBuffer<float>& programme,
        double rate = kRate, const Move* move = nullptr, int moveAt = -1)
{
    OndrelUnderwaterEffect engine;
    engine.settings = settings;
    engine.setRandomSeed(17);
    engine.setSleepAllowed(sleepAllowed);
    engine.prepare({rate, static_cast<juce::uint32>(kBlock), static_cast<juce::uint32>(kChannels)});

    Run result{programme, {}};
    for (int start = 0; start < programme.getNumSamples(); start += kBlock)
    {
        const int length = std::min(kBlock, programme.getNumSamples() - start);
        juce::AudioBuffer<float> block(result.output.getArrayOfWritePointers(), kChannels, start, length);
        if (move != nullptr && moveAt >= start && moveAt < start + length)
            move->apply(engine.settings);
        engine.process(block);
        result.asleep.push_back(engine.isAsleep());
    }
    return result;
}

/** The blocks at which a sleeping engine woke: input above the floor after a block it slept through. */
std::vector<int> wakingBlocks(const Run& sleeper)
{
    std::vector<int> blocks;
    for (size_t b = 1; b < sleeper.asleep.size(); ++b)
        if (sleeper.asleep[b - 1] && !sleeper.asleep[b])
            blocks.push_back(static_cast<int>(b));
    return blocks;
}

float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < kChannels; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
    return largest;
}

float largestSecondDifference(const juce::AudioBuffer<float>& signal, int start, int end)
{
    float largest = 0.0f;
    for (int ch = 0; ch < kChannels; ++ch)
        for (int i = std::max(start, 2); i < std::min(end, signal.getNumSamples()); ++i)
        {
            const float* x = signal.getReadPointer(ch);
            largest = std::max(largest, std::abs(x[i] - 2.0f * x[i - 1] + x[i - 2]));
        }
    return largest;
}

struct SleepCase
{
    const char* name;
    int lfoShape;
    float wavesFeedback;
    bool sleeps;
    double rate;
};

// A fast, deep sweep, so that an LFO that had not moved on while asleep would show far above the
// tolerance; the short hall, so that the tails die within the silences.
EngineSettings settingsFor(const SleepCase& c)
{
    EngineSettings s;
    s.lfoShape = c.lfoShape;
    s.lfoRate = 1.97f;
    s.lfoDepth = 70.0f;
    s.resonance = 55.0f;
    s.wavesRate = 2.5f;
    s.wavesDepth = 80.0f;
    s.wavesFeedback = c.wavesFeedback;
    s.spaceMode = 0;
    s.preDelay = 37.0f;
    s.wet = 60.0f;
    return s;
}

// The last row runs where the hall's loop is stretched four times: the engine must not fall asleep
// before the stretched memory has given out what it holds.
const SleepCase kCases[] = {{"sine", 0, 30.0f, true, kRate},
                            {"triangle", 1, 30.0f, true, kRate},
                            {"saw", 2, 30.0f, true, kRate},
                            {"square", 3, 30.0f, true, kRate},
                            {"random", 4, 30.0f, true, kRate},
                            {"sustaining feedback", 4, 100.0f, false, kRate},
                            {"random at 192 kHz", 4, 30.0f, true, 192000.0}};
} // namespace

// The engine sleeps through each silence and wakes at the next burst; from the wake on it gives what
// an engine that computed every sample gives, to within -120 dB, and the wake adds no click.
TEST(EngineSleep, SleepingAndWakingStaysWithin120dBOfAnEngineThatNeverSlept)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const auto programme = renderProgramme(c.rate);
        const auto sleeper = run(settingsFor(c), true, programme, c.rate);
        const auto reference = run(settingsFor(c), false, programme, c.rate);

        const auto wakes = wakingBlocks(sleeper);
        if (!c.sleeps)
        {
            EXPECT_TRUE(std::none_of(sleeper.asleep.begin(), sleeper.asleep.end(), [](bool b) { return b; }));
            EXPECT_EQ(largestDifference(sleeper.output, reference.output), 0.0f);
            continue;
        }
        ASSERT_EQ(wakes.size(), 2u) << "one sleep in each of the two long silences";

        const float difference = largestDifference(sleeper.output, reference.output);
        EXPECT_LE(difference, kTolerance) << juce::Decibels::gainToDecibels(difference, -400.0f) << " dB";

        for (const int wake : wakes)
        {
            const int start = (wake - 2) * kBlock, end = (wake + 3) * kBlock;
            EXPECT_LE(largestSecondDifference(sleeper.output, start, end),
                      largestSecondDifference(reference.output, start, end) + 4.0f * kTolerance)
                << "around the wake at block " << wake;
        }
    }
}

// A setting moved while the engine sleeps glides or crossfades on through the sleep, as it would have
// while running: the block before the first wake moves it, so at the wake the glides are still under
// way in an engine that never slept, and the sleeper must stand at the same point of each.
TEST(EngineSleep, ASettingMovedWhileAsleepGlidesOnAsItWouldHaveWhileRunning)
{
    const Move kMoves[] = {{"wet", [](EngineSettings& s) { s.wet = 10.0f; }},
                           {"tone", [](EngineSettings& s) { s.tone = 70.0f; }},
                           {"pre-delay", [](EngineSettings& s) { s.preDelay = 150.0f; }},
                           {"depth", [](EngineSettings& s) { s.cutoffHz = 3000.0f; }},
                           {"LFO depth", [](EngineSettings& s) { s.lfoDepth = 10.0f; }},
                           {"slope", [](EngineSettings& s) { s.slope = 2; }},
                           {"LFO shape", [](EngineSettings& s) { s.lfoShape = 4; }},
                           {"waves depth", [](EngineSettings& s) { s.wavesDepth = 5.0f; }},
                           {"waves mode", [](EngineSettings& s) { s.wavesMode = 3; }},
                           {"spread", [](EngineSettings& s) { s.wavesSpread = 95.0f; }}};
    const auto programme = renderProgramme();
    // The block before the one the first burst wakes: the last block the sleeper sleeps through.
    const int firstBurst = samplesOf(kProgramme[0].seconds + kProgramme[1].seconds);
    const int moveAt = (firstBurst / kBlock - 1) * kBlock;
    for (const auto& move : kMoves)
    {
        SCOPED_TRACE(move.name);
        const auto sleeper = run(settingsFor(kCases[0]), true, programme, kRate, &move, moveAt);
        const auto reference = run(settingsFor(kCases[0]), false, programme, kRate, &move, moveAt);
        ASSERT_TRUE(sleeper.asleep[static_cast<size_t>(moveAt / kBlock)]) << "asleep when the setting moves";
        ASSERT_EQ(wakingBlocks(sleeper).size(), 2u);

        const float difference = largestDifference(sleeper.output, reference.output);
        EXPECT_LE(difference, kTolerance) << juce::Decibels::gainToDecibels(difference, -400.0f) << " dB";
    }
}

// Feedback just short of ringing on by itself keeps a ring for minutes. At a waves depth of 0 none of
// it is heard, but raising the depth in the silence brings it out: the engine must not sleep it away.
TEST(EngineSleep, ARingTheWavesDepthHidesIsNotSleptAway)
{
    auto hidden = settingsFor(kCases[0]);
    hidden.wavesDepth = 0.0f;
    hidden.wavesFeedback = 52.6f;
    ASSERT_FALSE(WavesResonator::sustains(hidden.wavesFeedback));
    const Move raise{"waves depth", [](EngineSettings& s) { s.wavesDepth = 100.0f; }};
    const auto programme = renderProgramme();
    // Late in the first silence, when the hall's tail has long died and the ring is what is left.
    const int moveAt = samplesOf(kProgramme[0].seconds + 14.0) / kBlock * kBlock;

    const auto sleeper = run(hidden, true, programme, kRate, &raise, moveAt);
    const auto reference = run(hidden, false, programme, kRate, &raise, moveAt);
    const float difference = largestDifference(sleeper.output, reference.output);
    EXPECT_LE(difference, kTolerance) << juce::Decibels::gainToDecibels(difference, -400.0f) << " dB";
}

// Asleep, the engine gives out exact zeros rather than the console's offset or a hall residue.
TEST(EngineSleep, GivesOutExactZerosWhileAsleep)
{
    const auto programme = renderProgramme();
    const auto sleeper = run(settingsFor(kCases[0]), true, programme);
    int blocksAsleep = 0;
    for (size_t b = 1; b < sleeper.asleep.size(); ++b)
    {
        // The block that falls asleep is still computed; those after it are not.
        if (!sleeper.asleep[b - 1] || !sleeper.asleep[b])
            continue;
        ++blocksAsleep;
        const int start = static_cast<int>(b) * kBlock;
        const int length = std::min(kBlock, programme.getNumSamples() - start);
        for (int ch = 0; ch < kChannels; ++ch)
            ASSERT_EQ(engine_test::peakOrInfinity(sleeper.output.getReadPointer(ch, start), length), 0.0f)
                << "block " << b;
    }
    EXPECT_GT(blocksAsleep, 0);
}

// Input that stays below the floor does not wake the engine; the first sample above it does.
TEST(EngineSleep, WakesOnTheFirstInputSampleAboveTheFloor)
{
    OndrelUnderwaterEffect engine;
    engine.prepare({kRate, static_cast<juce::uint32>(kBlock), static_cast<juce::uint32>(kChannels)});
    juce::AudioBuffer<float> block(kChannels, kBlock);
    for (int b = 0; b < samplesOf(2.0) / kBlock; ++b)
    {
        block.clear();
        engine.process(block);
    }
    ASSERT_TRUE(engine.isAsleep());

    for (const float level : {0.5f * SleepGate::kFloor, 0.99f * SleepGate::kFloor})
    {
        block.clear();
        block.setSample(1, kBlock - 1, -level);
        engine.process(block);
        EXPECT_TRUE(engine.isAsleep()) << level;
    }

    block.clear();
    block.setSample(1, kBlock - 1, -SleepGate::kFloor);
    engine.process(block);
    EXPECT_FALSE(engine.isAsleep());
}
