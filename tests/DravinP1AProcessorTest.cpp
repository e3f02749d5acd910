/*
 * Tests the DravinP1AProcessor by running sines, noise and silence through it in double precision
 * and measuring or comparing the output. The processor works in place on a left and a right
 * buffer, and processLeft wraps that so that the caller's input survives and the left result comes
 * back. Calling prepare sets the sample rate and puts the plug-in's own voicing in place, so
 * setSettings has to follow it. Measurements of level skip the start of the output, where the
 * filters are still settling, while the comparisons between two processors demand exact equality.
 */
#include "DravinP1AProcessor.h"

#include "StageSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
const double kPi = std::acos(-1.0);

// The phase is computed from the sample index instead of being accumulated, so it does not drift
// over long signals.
std::vector<double> sine(double frequency, double amplitude, double sampleRate, int samples)
{
    std::vector<double> signal(samples);
    for (int i = 0; i < samples; ++i)
        signal[i] = amplitude * std::sin(2.0 * kPi * frequency * i / sampleRate);
    return signal;
}

std::vector<double> noise(int samples, unsigned seed, double level)
{
    return stage_test::uniformNoise(samples, seed, level);
}

/** Runs the processor over both channels in one block and returns the left result. */
std::vector<double> processLeft(DravinP1AProcessor& processor, std::vector<double> left,
                                std::vector<double> right)
{
    // The vectors are taken by value, so the in-place processing touches only copies. Both must
    // have the same length, since the count comes from left; the right result is dropped.
    processor.processBlock(left.data(), right.data(), static_cast<int>(left.size()));
    return left;
}

double rms(const std::vector<double>& signal, size_t from)
{
    // from must lie below the signal's size, or the division is 0 / 0.
    double sum = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += signal[i] * signal[i];
    return std::sqrt(sum / double(signal.size() - from));
}

/** Small-signal gain of the plug-in's voicing at one frequency, after two seconds of settling. */
double gainDb(double frequency, double sampleRate)
{
    DravinP1AProcessor processor;
    processor.prepare(sampleRate);
    // One second is measured, which holds a whole number of periods for a frequency in whole
    // hertz, so the RMS does not depend on where the window starts.
    const int settle = static_cast<int>(2 * sampleRate), measure = static_cast<int>(sampleRate);
    // The amplitude of 0.01 keeps the signal far below the level where the soft clip would colour
    // the gain.
    const auto input = sine(frequency, 0.01, sampleRate, settle + measure);
    const auto output = processLeft(processor, input, input);
    return 20.0 * std::log10(rms(output, settle) / rms(input, settle));
}

DravinP1AProcessor::Settings flatSettings()
{
    DravinP1AProcessor::Settings flat;
    // With this trim the other defaults pass a signal at its own level: the soft clip test gets a
    // positive peak of 2.0 back from a sine of 2.0.
    flat.outputTrim = 0.5;
    return flat;
}
} // namespace

TEST(DravinP1AProcessorTest, VoicingGivesTheWarmDarkResponse)
{
    struct Case
    {
        double frequency, gainDb;
    };
    const Case cases[] = {{10.0, 7.4},    {100.0, 3.4},    {1000.0, -0.8},
                          {4000.0, -4.1}, {12000.0, -7.2}, {20000.0, -8.2}};
    for (const auto& c : cases)
        EXPECT_NEAR(gainDb(c.frequency, 48000.0), c.gainDb, 0.05) << c.frequency << " Hz";
}

TEST(DravinP1AProcessorTest, SoftClipReducesOnlyNegativePeaks)
{
    DravinP1AProcessor processor;
    processor.prepare(48000.0);
    // After prepare, which would otherwise overwrite these settings with the voicing.
    processor.setSettings(flatSettings());
    // A period of 500 Hz is 96 samples, so its peaks fall exactly on samples 24 and 72.
    const auto input = sine(500.0, 2.0, 48000.0, 24000);
    const auto output = processLeft(processor, input, input);

    // The first 0.25 s is skipped as settling time. The negative peak then comes out about 2 %
    // lower than the input's, the positive one unchanged.
    const auto [lowest, highest] = std::minmax_element(output.begin() + 12000, output.end());
    EXPECT_NEAR(*highest, 2.0, 1.0e-3);
    EXPECT_NEAR(*lowest, -1.961, 1.0e-3);
}

TEST(DravinP1AProcessorTest, ChannelsDoNotInfluenceEachOther)
{
    // A mono bus feeds the channel twice; its left result must be what a stereo bus gives.
    const auto a = noise(3000, 1, 0.8);
    const auto b = noise(3000, 2, 0.8);
    DravinP1AProcessor stereo, mono;
    stereo.prepare(48000.0);
    mono.prepare(48000.0);
    EXPECT_EQ(processLeft(stereo, a, b), processLeft(mono, a, a));
}

TEST(DravinP1AProcessorTest, BlockSplitsDoNotChangeTheResult)
{
    const auto left = noise(6000, 3, 1.5);
    const auto right = noise(6000, 4, 1.5);
    DravinP1AProcessor whole, split;
    whole.prepare(44100.0);
    split.prepare(44100.0);

    auto expectedLeft = left, expectedRight = right;
    whole.processBlock(expectedLeft.data(), expectedRight.data(), static_cast<int>(left.size()));

    auto splitLeft = left, splitRight = right;
    // Mixes an empty block, a single sample and lengths on both sides of 64. The eight sizes add
    // up to 841, so the list is run through seven times and the last block is cut to 49 samples.
    const int blockSizes[] = {1, 0, 63, 64, 65, 7, 512, 129};
    int start = 0;
    // block counts on even when n is 0, so the empty block cannot stall the loop.
    for (int block = 0; start < static_cast<int>(left.size()); ++block)
    {
        const int n = std::min(blockSizes[block % 8], static_cast<int>(left.size()) - start);
        split.processBlock(splitLeft.data() + start, splitRight.data() + start, n);
        start += n;
    }
    EXPECT_EQ(splitLeft, expectedLeft);
    EXPECT_EQ(splitRight, expectedRight);
}

TEST(DravinP1AProcessorTest, ResetSilencesTheTail)
{
    DravinP1AProcessor processor;
    processor.prepare(48000.0);
    const auto burst = noise(4096, 5, 1.0);
    processLeft(processor, burst, burst);

    processor.reset();
    const std::vector<double> silence(4096, 0.0);
    // Compared with exactly zero: even a tiny remainder of the burst in a filter would fail.
    for (double sample : processLeft(processor, silence, silence))
        ASSERT_EQ(sample, 0.0);
}

TEST(DravinP1AProcessorTest, SelectorsClampToTheirTables)
{
    using Settings = DravinP1AProcessor::Settings;
    struct Case
    {
        const char* name;
        // A pointer to member lets one table drive the three selectors through the same code.
        int Settings::*selector;
        int outOfRange, clampedTo;
    };
    const Case cases[] = {
        {"haFreqIndex", &Settings::haFreqIndex, 5, 2}, {"haFreqIndex", &Settings::haFreqIndex, -1, 0},
        {"lfFreqIndex", &Settings::lfFreqIndex, 9, 3}, {"lfFreqIndex", &Settings::lfFreqIndex, -4, 0},
        {"hfFreqIndex", &Settings::hfFreqIndex, 7, 6}, {"hfFreqIndex", &Settings::hfFreqIndex, -2, 0}};
    const auto input = noise(4096, 6, 0.5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto runWith = [&](int index)
        {
            // The three indices, 1, 2 and 1, are valid in each of the tables, so only the selector
            // under test is ever out of range.
            Settings settings{0.7, 0.6, 0.8, 0.5, 0.5, 1, 2, 1};
            settings.*c.selector = index;
            DravinP1AProcessor processor;
            processor.prepare(48000.0);
            processor.setSettings(settings);
            return processLeft(processor, input, input);
        };

        const auto clamped = runWith(c.clampedTo);
        // For haFreqIndex 5 the output must equal that of index 2 and, in the next check, differ
        // from that of index 1. Without the second check a selector that did nothing would pass.
        EXPECT_EQ(runWith(c.outOfRange), clamped);
        EXPECT_NE(runWith(c.clampedTo == 0 ? 1 : c.clampedTo - 1), clamped); // the selector does matter
    }
}

TEST(DravinP1AProcessorTest, PrepareRestoresThePluginVoicing)
{
    DravinP1AProcessor retuned, fresh;
    retuned.prepare(48000.0);
    retuned.setSettings(flatSettings());
    // The second prepare must discard the flat settings; otherwise the output would differ from
    // that of the fresh processor.
    retuned.prepare(48000.0);
    fresh.prepare(48000.0);

    const auto input = noise(2048, 7, 0.5);
    EXPECT_EQ(processLeft(retuned, input, input), processLeft(fresh, input, input));
}

TEST(DravinP1AProcessorTest, LowHostRatesStayStable)
{
    // At these rates the anti-alias corner would lie beyond the Nyquist frequency of the doubled rate.
    for (double rate : {8000.0, 16000.0, 22050.0, 24000.0, 30000.0})
    {
        SCOPED_TRACE(rate);
        DravinP1AProcessor processor;
        processor.prepare(rate);
        const auto input = sine(100.0, 0.5, rate, static_cast<int>(2 * rate));
        const auto output = processLeft(processor, input, input);
        // The element with the largest magnitude is picked first and its sign dropped afterwards,
        // so negative peaks count too.
        const double peak = std::fabs(*std::max_element(
            output.begin(), output.end(), [](double x, double y) { return std::fabs(x) < std::fabs(y); }));
        EXPECT_TRUE(std::isfinite(peak));
        // At 100 Hz the voicing adds 3.4 dB, which takes the 0.5 sine to about 0.74. A peak of 1.0
        // would already mean that something is building up.
        EXPECT_LT(peak, 1.0);
        // The same 3.4 dB as in the 48 kHz table, with a wider tolerance for the low rates,
        // measured over the second of the two seconds.
        EXPECT_NEAR(20.0 * std::log10(rms(output, output.size() / 2) / rms(input, input.size() / 2)), 3.4,
                    0.2);
    }
}
