#include "DepthFilter.h"
#include "EngineTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float kFlat = 0.70710677f;

struct StageCase
{
    int slope;
    float resonancePercent;
    float expectedQ[DepthFilter::kNumStages];
};

void PrintTo(const StageCase& c, std::ostream* out)
{
    *out << "slope " << c.slope << ", resonance " << c.resonancePercent << " %";
}

class DepthFilterStages : public ::testing::TestWithParam<StageCase>
{
};

// Only the last running stage resonates; idle stages are set flat too, so they come back flat.
TEST_P(DepthFilterStages, OnlyTheLastRunningStageResonates)
{
    const auto& c = GetParam();
    DepthFilter filter;
    filter.prepare(48000.0);
    EngineSettings settings;
    settings.slope = c.slope;
    settings.resonance = c.resonancePercent;

    float sample = 0.0f;
    float* channel = &sample;
    filter.process(&channel, &channel, 1, 1, settings);

    for (int k = 0; k < DepthFilter::kNumStages; ++k)
        EXPECT_FLOAT_EQ(filter.getStageResonance(k), c.expectedQ[k]) << "stage " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, DepthFilterStages,
    ::testing::Values(StageCase{0, 100.0f, {4.5f, kFlat, kFlat, kFlat}},  // 12 dB/oct
                      StageCase{-3, 0.0f, {0.5f, kFlat, kFlat, kFlat}},   // negative: 12 dB/oct
                      StageCase{1, 30.0f, {kFlat, 1.7f, kFlat, kFlat}},   // 24 dB/oct
                      StageCase{2, 0.0f, {kFlat, kFlat, kFlat, 0.5f}},    // 48 dB/oct
                      StageCase{7, 50.0f, {kFlat, kFlat, kFlat, 2.5f}})); // larger: 48 dB/oct

TEST(DepthFilter, ActiveStagesPerSlope)
{
    EXPECT_EQ(DepthFilter::activeStages(-1), 1);
    EXPECT_EQ(DepthFilter::activeStages(0), 1);
    EXPECT_EQ(DepthFilter::activeStages(1), 2);
    EXPECT_EQ(DepthFilter::activeStages(2), 4);
    EXPECT_EQ(DepthFilter::activeStages(9), 4);
}

TEST(DepthFilter, LfoShapes)
{
    struct Case
    {
        int shape;
        float phase, expected;
    };
    const Case cases[] = {{0, 0.0f, 0.0f},   {0, 0.25f, 1.0f},   {0, 0.75f, -1.0f},  // sine
                          {1, 0.0f, 1.0f},   {1, 0.5f, -1.0f},   {1, 0.25f, 0.0f},   // triangle
                          {2, 0.0f, -1.0f},  {2, 0.75f, 0.5f},                       // rising saw
                          {3, 0.0f, 1.0f},   {3, 0.4999f, 1.0f}, {3, 0.5f, -1.0f},   // square
                          {4, 0.3f, 0.125f}, {-1, 0.3f, 0.125f}, {5, 0.9f, 0.125f}}; // random holds
    for (const auto& c : cases)
        EXPECT_NEAR(DepthFilter::lfoValue(c.shape, c.phase, 0.125f), c.expected, 1.0e-6f)
            << "shape " << c.shape << " at phase " << c.phase;
}

TEST(DepthFilter, SweepIsHeldBetween20HzAndTheNyquistLimit)
{
    const float limit44k = 0.49f * 44100.0f;
    EXPECT_FLOAT_EQ(limit44k, 21609.0f);

    // Depth 100 (20 Hz) with full LFO depth: the lower half of the sweep is held at 20 Hz.
    EXPECT_EQ(DepthFilter::modulatedCutoff(20.0f, -1.0f, 2.0f, limit44k), 20.0f);
    EXPECT_EQ(DepthFilter::modulatedCutoff(20.0f, -0.01f, 2.0f, limit44k), 20.0f);
    EXPECT_FLOAT_EQ(DepthFilter::modulatedCutoff(20.0f, 1.0f, 2.0f, limit44k), 80.0f);

    // Depth 0 (14 kHz) at 44.1 kHz: the upper half is held at 0.49 * 44100.
    EXPECT_EQ(DepthFilter::modulatedCutoff(14000.0f, 1.0f, 2.0f, limit44k), 21609.0f);
    EXPECT_FLOAT_EQ(DepthFilter::modulatedCutoff(14000.0f, -1.0f, 2.0f, limit44k), 3500.0f);

    // No LFO depth: the base cutoff whatever the shape's value.
    EXPECT_EQ(DepthFilter::modulatedCutoff(529.15f, 0.8f, 0.0f, limit44k), 529.15f);
}

// The sweep raises 2 to lfo * octaves with exp2, which must give what pow gives: a last-place
// difference in a resonant sweep's cutoff would change the sound. Every 61st float of the sweep's
// range, -2..2 octaves, both signs.
TEST(DepthFilter, ThePowerOfTwoOfTheSweepIsPowsOnItsRange)
{
    const std::uint32_t two = 0x40000000u; // the bits of 2.0f
    int differences = 0;
    for (std::uint32_t bits = 0; bits <= two && differences < 10; bits += 61)
        for (const std::uint32_t sign : {0u, 0x80000000u})
        {
            float x;
            const std::uint32_t signedBits = bits | sign;
            std::memcpy(&x, &signedBits, sizeof x);
            const float viaExp2 = std::exp2(x), viaPow = std::pow(2.0f, x);
            if (std::memcmp(&viaExp2, &viaPow, sizeof x) != 0)
            {
                ADD_FAILURE() << "exp2 and pow differ at " << x;
                ++differences;
            }
        }
}

/** The straightforward form of the depth filter, on JUCE's own filter, each stage computing its own
    cutoff every sample. */
class ReferenceDepthFilter
{
public:
    ReferenceDepthFilter(double rate, int numChannels, juce::int64 seed) : sampleRate(rate), random(seed)
    {
        for (auto& stage : stages)
        {
            stage.prepare({rate, 4096, static_cast<juce::uint32>(numChannels)});
            stage.setType(juce::dsp::StateVariableTPTFilterType::lowpass);
        }
    }

    void process(juce::AudioBuffer<float>& buffer, int start, int length, const EngineSettings& s)
    {
        const int slope = s.slope;
        const int active = slope <= 0 ? 1 : (slope == 1 ? 2 : 4);
        const float q = s.resonance * 0.01f * 4.0f + 0.5f;
        for (int k = 0; k < 4; ++k)
            stages[static_cast<size_t>(k)].setResonance(k == active - 1 ? q : kFlat);

        const float octaves = s.lfoDepth * 0.01f * 2.0f;
        const auto increment = static_cast<float>(static_cast<double>(s.lfoRate) / sampleRate);
        const auto limit = static_cast<float>(0.49 * sampleRate);

        for (int i = start; i < start + length; ++i)
        {
            float v;
            switch (static_cast<int>(s.lfoShape))
            {
            case 0:
                v = std::sin(6.2831855f * phase);
                break;
            case 1:
                v = std::abs(phase - 0.5f) * 4.0f - 1.0f;
                break;
            case 2:
                v = 2.0f * phase - 1.0f;
                break;
            case 3:
                v = phase < 0.5f ? 1.0f : -1.0f;
                break;
            default:
                v = randomValue;
                break;
            }
            const float modulated = s.cutoffHz * std::pow(2.0f, v * octaves);
            const float fc = modulated < 20.0f ? 20.0f : std::min(limit, modulated);
            for (int k = 0; k < active; ++k)
                stages[static_cast<size_t>(k)].setCutoffFrequency(fc);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                float y = buffer.getSample(ch, i);
                for (int k = 0; k < active; ++k)
                    y = stages[static_cast<size_t>(k)].processSample(ch, y);
                buffer.setSample(ch, i, y);
            }

            const float previous = phase;
            phase += increment;
            if (phase >= 1.0f)
                phase -= 1.0f;
            if (phase < previous)
                randomValue = random.nextFloat() * 2.0f - 1.0f;
        }
    }

private:
    std::array<juce::dsp::StateVariableTPTFilter<float>, 4> stages;
    double sampleRate;
    float phase = 0.0f, randomValue = 0.0f;
    juce::Random random;
};

// Sharing one tangent between the stages must not change a single sample: every shape, every slope,
// both clamps of the sweep and the random draws at each cycle start. Each setting starts afresh,
// since a change between blocks glides or crossfades (tested below).
TEST(DepthFilter, GivesTheSamplesOfIndependentlyTunedJuceStages)
{
    constexpr double kRate = 44100.0;
    constexpr int kChannels = 2;
    constexpr int kBlock = 2500;
    constexpr juce::int64 kSeed = 42;

    struct BlockSettings
    {
        int slope, shape;
        float cutoffHz, resonance, lfoRate, lfoDepth;
    };
    const BlockSettings blocks[] = {{2, 0, 14000.0f, 100.0f, 20.0f, 100.0f}, // upper clamp at 21609 Hz
                                    {0, 1, 529.0f, 30.0f, 7.0f, 50.0f},
                                    {2, 2, 20.0f, 0.0f, 19.0f, 100.0f}, // lower clamp at 20 Hz
                                    {1, 3, 1200.0f, 80.0f, 13.0f, 75.0f},
                                    {2, 4, 800.0f, 60.0f, 20.0f, 100.0f}, // random: a new value at every wrap
                                    {1, 4, 300.0f, 10.0f, 17.0f, 40.0f},
                                    {0, 0, 5000.0f, 100.0f, 0.5f, 0.0f}};

    const int total = kBlock * static_cast<int>(std::size(blocks));
    auto expected = engine_test::noiseBuffer(kChannels, total);
    juce::AudioBuffer<float> actual(expected);

    DepthFilter filter;
    filter.prepare(kRate);

    for (size_t b = 0; b < std::size(blocks); ++b)
    {
        filter.reset();
        filter.setRandomSeed(kSeed);
        ReferenceDepthFilter reference(kRate, kChannels, kSeed);
        const auto& block = blocks[b];
        EngineSettings settings;
        settings.slope = block.slope;
        settings.lfoShape = block.shape;
        settings.cutoffHz = block.cutoffHz;
        settings.resonance = block.resonance;
        settings.lfoRate = block.lfoRate;
        settings.lfoDepth = block.lfoDepth;

        const int start = static_cast<int>(b) * kBlock;
        reference.process(expected, start, kBlock, settings);
        float* channels[kChannels] = {actual.getWritePointer(0, start), actual.getWritePointer(1, start)};
        filter.process(channels, channels, kChannels, kBlock, settings);
    }

    for (int ch = 0; ch < kChannels; ++ch)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ(actual.getSample(ch, i), expected.getSample(ch, i))
                << "channel " << ch << ", sample " << i;
}

// A new slope fades in over a few milliseconds while the old one fades out on memories of its own;
// the new one runs on the filter's own memories from the switch on, idle stages resuming their
// state, so once the fade is over the output is that of stages switched at once.
TEST(DepthFilter, ASlopeChangeCrossfadesIntoStagesSwitchedAtOnce)
{
    constexpr double kRate = 48000.0;
    constexpr int kChannels = 2;
    constexpr int kBlock = 1500;
    const int slopes[] = {2, 0, 1, 2, 0};
    const auto fadeLength = static_cast<int>(SwitchCrossfade::kSeconds * kRate);

    const int total = kBlock * static_cast<int>(std::size(slopes));
    auto expected = engine_test::noiseBuffer(kChannels, total);
    juce::AudioBuffer<float> actual(expected);
    DepthFilter filter;
    filter.prepare(kRate);
    filter.setRandomSeed(3);
    ReferenceDepthFilter reference(kRate, kChannels, 3);

    for (size_t b = 0; b < std::size(slopes); ++b)
    {
        EngineSettings settings;
        settings.slope = slopes[b];
        const int start = static_cast<int>(b) * kBlock;
        reference.process(expected, start, kBlock, settings);
        float* channels[kChannels] = {actual.getWritePointer(0, start), actual.getWritePointer(1, start)};
        filter.process(channels, channels, kChannels, kBlock, settings);

        for (int ch = 0; ch < kChannels; ++ch)
        {
            const int settled = b == 0 ? 0 : fadeLength;
            if (b > 0)
            {
                EXPECT_NE(actual.getSample(ch, start + settled / 2),
                          expected.getSample(ch, start + settled / 2));
            }
            for (int i = start + settled; i < start + kBlock; ++i)
                ASSERT_EQ(actual.getSample(ch, i), expected.getSample(ch, i))
                    << "channel " << ch << ", sample " << i;
        }
    }
}

TEST(DepthFilter, ResetRestartsTheLfoAndSilencesTheStages)
{
    EngineSettings settings;
    settings.lfoShape = 2;
    settings.lfoRate = 3.0f;
    settings.lfoDepth = 100.0f;
    const auto input = engine_test::noise(4000);

    DepthFilter filter;
    filter.prepare(48000.0);
    auto run = [&]
    {
        std::vector<float> output(input.size());
        const float* in = input.data();
        float* out = output.data();
        filter.process(&in, &out, 1, static_cast<int>(input.size()), settings);
        return output;
    };

    const auto first = run();
    filter.reset();
    EXPECT_EQ(run(), first);
}
} // namespace
