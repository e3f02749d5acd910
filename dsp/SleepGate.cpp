#include "SleepGate.h"

#include <algorithm>

bool SleepGate::isBelowFloor(const float* const* channels, int numChannels, int numSamples) noexcept
{
    // A maximum with no early exit, which the compiler vectorises; the engine's inputs and outputs
    // are finite here.
    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* const samples = channels[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const float magnitude = samples[i] < 0.0f ? -samples[i] : samples[i];
            peak = magnitude > peak ? magnitude : peak;
        }
    }
    return peak < kFloor;
}

void SleepGate::prepare(int longestMemorySamples) noexcept
{
    memorySamples = std::max(0, longestMemorySamples);
    wake();
}

void SleepGate::wake() noexcept
{
    asleep = false;
    quietSamples = 0;
}

bool SleepGate::countQuietPart(bool quiet, int numSamples) noexcept
{
    if (!quiet)
    {
        quietSamples = 0;
        return false;
    }
    // Held just past the memory, so that no silence is long enough to overflow the count.
    quietSamples = std::min(quietSamples + numSamples, memorySamples + 1);
    return quietSamples > memorySamples;
}
