// A project may run at any of the usual rates: the same programme through the same settings must
// ring as long and sound as bright at each of them as at 48 kHz.

#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "PresetManager.h"
#include "ProcessorDriver.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr double kBurstSeconds = 0.3;
// The direct path falls silent soon after the burst; the hall's tail is measured from then on.
constexpr double kTailStartSeconds = kBurstSeconds + 0.08;
constexpr double kBalanceWindowSeconds = 2.0;
constexpr double kMostDeviation = 0.05;
// Indices in the bank of two presets on "Extra Long", the longest mode.
constexpr int kDeepTrench = 2, kSunkenCathedral = 3;

/** What the tail of a burst of pink noise gives: its decay time and its spectral centroid. */
struct Tail
{
    double t20Seconds = 0.0, centroidHz = 0.0;
};

/** A pink burst that is the same signal at every rate: sines of one amplitude at 300 frequencies
    spaced evenly in octaves from 30 Hz to 15 kHz (so each octave holds the same power), each with a
    fixed random phase. Noise drawn afresh at each rate would differ between rates by chance, most of all in
   the few modes of the low end that the tail's energy dwells in. */
std::vector<float> pinkBurst(double rate, int numSamples)
{
    constexpr int kSines = 300;
    juce::Random random(17);
    std::vector<double> burst(static_cast<size_t>(numSamples), 0.0);
    for (int k = 0; k < kSines; ++k)
    {
        const double hz = 30.0 * std::exp2(9.0 * k / (kSines - 1));
        const double amplitude = 0.01;
        const double phase = random.nextDouble() * 2.0 * juce::MathConstants<double>::pi;
        // A rotating phasor rather than a sine per sample: in double precision it drifts by far less
        // than the float output's rounding over a few seconds.
        const double step = 2.0 * juce::MathConstants<double>::pi * hz / rate;
        const double turnCos = std::cos(step), turnSin = std::sin(step);
        double re = std::cos(phase), im = std::sin(phase);
        for (int i = 0; i < numSamples; ++i)
        {
            burst[static_cast<size_t>(i)] += amplitude * im;
            const double nextRe = re * turnCos - im * turnSin;
            im = re * turnSin + im * turnCos;
            re = nextRe;
        }
    }
    return std::vector<float>(burst.begin(), burst.end());
}

/** Time for the backward-integrated energy to fall from -5 to -25 dB, times three. */
double t20(const std::vector<double>& energy, double rate)
{
    std::vector<double> remaining(energy.size() + 1, 0.0);
    for (size_t i = energy.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + energy[i];
    const double start = remaining[0];
    auto crossing = [&](double db)
    {
        const double level = start * std::pow(10.0, db / 10.0);
        size_t i = 0;
        while (i < energy.size() && remaining[i] > level)
            ++i;
        return static_cast<double>(i) / rate;
    };
    return 3.0 * (crossing(-25.0) - crossing(-5.0));
}

/** The energy-weighted mean octave of 20 Hz to 20 kHz, as a frequency: the tail's balance, which
    the reverb's colour moves whatever its level. From Hann-windowed FFT frames of the same length
    in seconds at every rate (to a power of two), so that every rate sees the same resolution in Hz. */
double centroid(const std::vector<double>& samples, double rate)
{
    const int order = 13 + static_cast<int>(std::lround(std::log2(rate / 48000.0)));
    const int size = 1 << order;
    juce::dsp::FFT fft(order);
    std::vector<float> frame(2 * static_cast<size_t>(size));
    double weighted = 0.0, total = 0.0;
    for (size_t start = 0; start + static_cast<size_t>(size) <= samples.size();
         start += static_cast<size_t>(size / 2))
    {
        for (int i = 0; i < size; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / size);
            frame[static_cast<size_t>(i)] =
                static_cast<float>(samples[start + static_cast<size_t>(i)] * hann);
        }
        std::fill(frame.begin() + size, frame.end(), 0.0f);
        fft.performFrequencyOnlyForwardTransform(frame.data());
        for (int k = 1; k < size / 2; ++k)
        {
            const double hz = k * rate / size;
            if (hz < 20.0)
                continue;
            if (hz > 20000.0)
                break;
            const double power =
                static_cast<double>(frame[static_cast<size_t>(k)]) * frame[static_cast<size_t>(k)];
            weighted += std::log2(hz) * power;
            total += power;
        }
    }
    return std::exp2(weighted / total);
}

/** A fresh instance at a rate: a factory preset, or the defaults with wet at `wetPercent` and mix at
    100 %. */
struct Instance
{
    Instance(double rate, int presetIndex, float wetPercent)
    {
        if (presetIndex >= 0)
            processor.getPresetManager().loadFactoryPreset(presetIndex);
        else
            for (const auto& [id, value] : {std::pair{wetID, wetPercent}, std::pair{mixID, 100.0f}})
                processor.apvts.getParameter(id)->setValueNotifyingHost(
                    processor.apvts.getParameter(id)->convertTo0to1(value));
        host = std::make_unique<ProcessorDriver>(processor, rate, kBlock);
    }

    /** The left output for the burst followed by silence, as long as `seconds` in all. */
    std::vector<double> render(const std::vector<float>& burst, double seconds, double rate)
    {
        const auto total = static_cast<size_t>(seconds * rate);
        std::vector<double> output;
        output.reserve(total + kBlock);
        while (output.size() < total)
        {
            auto& block = host->getBlock();
            for (int i = 0; i < kBlock; ++i)
            {
                const size_t n = output.size() + static_cast<size_t>(i);
                for (int ch = 0; ch < block.getNumChannels(); ++ch)
                    block.setSample(ch, i, n < burst.size() ? burst[n] : 0.0f);
            }
            const auto& out = host->process();
            for (int i = 0; i < kBlock; ++i)
                output.push_back(out.getSample(0, i));
        }
        return output;
    }

    TLOndrelUnderwaterEffectAudioProcessor processor;
    std::unique_ptr<ProcessorDriver> host;
};

/** The samples from `from` seconds on, for `seconds` (to the end when 0). */
std::vector<double> excerpt(const std::vector<double>& samples, double rate, double from,
                            double seconds = 0.0)
{
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(from * rate);
    const auto last = seconds > 0.0 ? first + static_cast<std::ptrdiff_t>(seconds * rate) : samples.end();
    return {first, last};
}

/** Renders a burst of pink noise and the silence after it at a rate, and measures the left tail. */
Tail renderTail(double rate, int presetIndex, double tailSeconds)
{
    Instance instance(rate, presetIndex, 100.0f);
    const auto output = instance.render(pinkBurst(rate, static_cast<int>(kBurstSeconds * rate)),
                                        kBurstSeconds + tailSeconds, rate);
    const auto tail = excerpt(output, rate, kTailStartSeconds);
    std::vector<double> energy(tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        energy[i] = tail[i] * tail[i];
    return {t20(energy, rate), centroid(excerpt(tail, rate, 0.0, kBalanceWindowSeconds), rate)};
}

struct RateCase
{
    const char* name;
    int presetIndex; // -1: defaults with wet and mix at 100 %
    double tailSeconds;
};

void PrintTo(const RateCase& c, std::ostream* out)
{
    *out << c.name;
}

class SampleRateTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(SampleRateTest, TheTailRingsAsLongAndAsBrightAtEveryRate)
{
    const auto& c = GetParam();
    const Tail reference = renderTail(48000.0, c.presetIndex, c.tailSeconds);
    for (const double rate : {44100.0, 88200.0, 96000.0, 176400.0, 192000.0})
    {
        const Tail tail = renderTail(rate, c.presetIndex, c.tailSeconds);
        const double decayRatio = tail.t20Seconds / reference.t20Seconds;
        const double balanceRatio = tail.centroidHz / reference.centroidHz;
        std::printf("%s at %.1f kHz: T20 %.2f s (%.3fx 48 kHz), centroid %.0f Hz (%.3fx)\n", c.name,
                    rate / 1000.0, tail.t20Seconds, decayRatio, tail.centroidHz, balanceRatio);
        EXPECT_NEAR(decayRatio, 1.0, kMostDeviation) << "decay at " << rate;
        EXPECT_NEAR(balanceRatio, 1.0, kMostDeviation) << "balance at " << rate;
    }
}

INSTANTIATE_TEST_SUITE_P(Hall, SampleRateTest,
                         ::testing::Values(RateCase{"defaults", -1, 6.0},
                                           RateCase{"Deep Trench", kDeepTrench, 14.0},
                                           RateCase{"Sunken Cathedral", kSunkenCathedral, 14.0}),
                         [](const auto& info)
                         {
                             auto name = std::string(info.param.name);
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });
} // namespace

namespace
{
// The direct path (every stage but the hall: the depth filter and its sweep, the waves, the
// equaliser, the console) keeps its balance at every rate too.
TEST(SampleRateTest, TheDirectPathSoundsAlikeAtEveryRate)
{
    constexpr double kSeconds = 1.5, kSettleSeconds = 0.25;
    auto balanceAt = [&](double rate, int presetIndex)
    {
        Instance instance(rate, presetIndex, 0.0f);
        if (presetIndex >= 0)
            instance.host->set(wetID, 0.0f);
        const auto output =
            instance.render(pinkBurst(rate, static_cast<int>(kSeconds * rate)), kSeconds, rate);
        return centroid(excerpt(output, rate, kSettleSeconds), rate);
    };
    for (const int presetIndex : {-1, kSunkenCathedral})
    {
        const double reference = balanceAt(48000.0, presetIndex);
        for (const double rate : {44100.0, 88200.0, 96000.0, 176400.0, 192000.0})
        {
            const double ratio = balanceAt(rate, presetIndex) / reference;
            std::printf("direct path (%s) at %.1f kHz: centroid %.3fx 48 kHz\n",
                        presetIndex < 0 ? "defaults" : "Sunken Cathedral", rate / 1000.0, ratio);
            EXPECT_NEAR(ratio, 1.0, kMostDeviation) << "at " << rate;
        }
    }
}
} // namespace
