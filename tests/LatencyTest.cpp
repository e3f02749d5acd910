#include "ParameterIDs.h"
#include "ProcessorDriver.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr int kBlockSize = 512;

/** Mono input and output of a processor fed with white noise, block by block. */
struct Recording
{
    std::vector<float> input, output;
};

/** A shallow setting whose wet path is mostly the equaliser's voicing: no sweep, no resonance, no
    waves and no hall, so that a blend of it with the dry signal shows any misalignment as a comb. */
void setShallow(ProcessorDriver& driver, float mixPercent)
{
    driver.set(mixID, mixPercent);
    driver.set(depthID, 0.0f);
    driver.set(resonanceID, 0.0f);
    driver.set(lfoDepthID, 0.0f);
    driver.set(wavesDepthID, 0.0f);
    driver.set(wetID, 0.0f);
}

Recording recordNoise(ProcessorDriver& driver, int numBlocks)
{
    Recording recording;
    juce::Random random(7);
    auto& block = driver.getBlock();
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            const auto x = random.nextFloat() * 0.5f - 0.25f;
            block.setSample(0, i, x);
            recording.input.push_back(x);
        }
        driver.process();
        recording.output.insert(recording.output.end(), block.getReadPointer(0),
                                block.getReadPointer(0) + kBlockSize);
    }
    return recording;
}

/** The lag at which the output resembles the input most. */
int lagOfStrongestCorrelation(const Recording& recording, int longestLag)
{
    int bestLag = 0;
    double bestCorrelation = 0.0;
    const auto length = static_cast<int>(recording.input.size()) - longestLag;
    for (int lag = 0; lag <= longestLag; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += static_cast<double>(recording.input[static_cast<size_t>(i)]) *
                   recording.output[static_cast<size_t>(i + lag)];
        if (std::abs(sum) > bestCorrelation)
        {
            bestCorrelation = std::abs(sum);
            bestLag = lag;
        }
    }
    return bestLag;
}

/** The level of the output against the input, in dB, at every frequency between lowHz and highHz
    that a 4096-point analysis resolves: the cross spectrum over the input's spectrum (which keeps the
    estimate clean of anything not linearly related to the input), averaged over Hann-windowed
    segments, with the output read `latency` samples later. */
std::vector<double> responseDb(const Recording& recording, int latency, double rate, double lowHz,
                               double highHz)
{
    constexpr int kOrder = 12, kSize = 1 << kOrder;
    juce::dsp::FFT fft(kOrder);
    std::vector<std::complex<float>> x(kSize), y(kSize), spectrumX(kSize), spectrumY(kSize);
    std::vector<std::complex<double>> cross(kSize / 2);
    std::vector<double> power(kSize / 2);

    const auto usable = static_cast<int>(recording.input.size()) - latency;
    for (int start = 0; start + kSize <= usable; start += kSize)
    {
        for (int i = 0; i < kSize; ++i)
        {
            const auto window = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * i / kSize);
            x[static_cast<size_t>(i)] = window * recording.input[static_cast<size_t>(start + i)];
            y[static_cast<size_t>(i)] = window * recording.output[static_cast<size_t>(start + i + latency)];
        }
        fft.perform(x.data(), spectrumX.data(), false);
        fft.perform(y.data(), spectrumY.data(), false);
        for (size_t k = 0; k < cross.size(); ++k)
        {
            const std::complex<double> a(spectrumX[k]), b(spectrumY[k]);
            cross[k] += std::conj(a) * b;
            power[k] += std::norm(a);
        }
    }

    std::vector<double> levels;
    for (size_t k = 0; k < cross.size(); ++k)
    {
        const auto frequency = static_cast<double>(k) * rate / kSize;
        if (frequency >= lowHz && frequency <= highHz)
            levels.push_back(20.0 * std::log10(std::abs(cross[k]) / power[k]));
    }
    return levels;
}

double ripple(const std::vector<double>& levelsDb)
{
    const auto [lowest, highest] = std::minmax_element(levelsDb.begin(), levelsDb.end());
    return *highest - *lowest;
}
} // namespace

TEST(Latency, TheReportedLatencyIsTheWetPathsDelayAtEveryRate)
{
    for (const auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        TLOndrelUnderwaterEffectAudioProcessor processor;
        ProcessorDriver driver(processor, rate, kBlockSize, 1);
        setShallow(driver, 100.0f);
        const auto measured = lagOfStrongestCorrelation(recordNoise(driver, 64), 400);
        EXPECT_EQ(processor.getLatencySamples(), measured) << "at " << rate << " Hz";
    }
}

// With the dry signal late by nothing while the processed one runs behind, a blend notches every
// rate / latency Hz: a 25 dB comb at 48 kHz. Held back by the latency, the dry signal blends with
// no more ripple than the processed signal has by itself.
TEST(Latency, ABlendOfDryAndProcessedIsFreeOfCombs)
{
    for (const auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        double rippleDb[2] = {};
        for (const auto& [index, mix] : {std::pair{0, 100.0f}, std::pair{1, 50.0f}})
        {
            TLOndrelUnderwaterEffectAudioProcessor processor;
            ProcessorDriver driver(processor, rate, kBlockSize, 1);
            setShallow(driver, mix);
            const auto recording = recordNoise(driver, 256);
            rippleDb[index] =
                ripple(responseDb(recording, processor.getLatencySamples(), rate, 100.0, 12000.0));
        }
        EXPECT_LE(rippleDb[1], rippleDb[0] + 1.0) << "at " << rate << " Hz: mix 50 % ripples by "
                                                  << rippleDb[1] << " dB, mix 100 % by " << rippleDb[0];
    }
}

// The table spares every instance the measurement at construction and prepare; it must hold what
// the measurement gives.
TEST(Latency, TheTableOfUsualRatesHoldsWhatTheStagesMeasure)
{
    for (const auto rate : {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0})
        EXPECT_EQ(OndrelUnderwaterEffect::latencyAt(rate), OndrelUnderwaterEffect::measureLatency(rate))
            << "at " << rate << " Hz";
}
