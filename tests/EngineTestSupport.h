#pragma once

#include "EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

/** Signals and helpers shared by the engine stage tests. */
namespace engine_test
{
/** Deterministic white noise in -amplitude..amplitude. */
inline std::vector<float> noise(int numSamples, float amplitude = 0.5f, juce::int64 seed = 1)
{
    juce::Random random(seed);
    std::vector<float> samples(static_cast<size_t>(numSamples));
    for (auto& sample : samples)
        sample = (random.nextFloat() * 2.0f - 1.0f) * amplitude;
    return samples;
}

/** A buffer of independent noise channels. */
inline juce::AudioBuffer<float> noiseBuffer(int numChannels, int numSamples, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto channel = noise(numSamples, amplitude, 11 + ch);
        buffer.copyFrom(ch, 0, channel.data(), numSamples);
    }
    return buffer;
}

/** Block lengths, odd and even, short and long, that add up to at least total. */
inline std::vector<int> irregularBlocks(int total, int longest, juce::int64 seed = 7)
{
    juce::Random random(seed);
    std::vector<int> lengths;
    for (int sum = 0; sum < total;)
    {
        const int length = random.nextBool() ? 1 + random.nextInt(8) : 1 + random.nextInt(longest);
        lengths.push_back(std::min(length, total - sum));
        sum += lengths.back();
    }
    return lengths;
}

/** Largest absolute value of a run of samples, or infinity when any is not finite. */
inline float peakOrInfinity(const float* samples, int numSamples)
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        if (!std::isfinite(samples[i]))
            return INFINITY;
        peak = std::max(peak, std::abs(samples[i]));
    }
    return peak;
}
} // namespace engine_test
