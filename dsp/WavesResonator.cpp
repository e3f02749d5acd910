#include "WavesResonator.h"

#include <algorithm>

namespace
{
constexpr float kResonance = 2.0f;
constexpr float kMaxFeedback = 0.95f;
constexpr float kTwoPi = 6.2831855f;
} // namespace

WavesResonator::WavesResonator()
{
    resonator.setType(TptFilter::Type::bandpass);
    resonator.setResonance(kResonance);
}

void WavesResonator::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    resonator.prepare(sampleRate);
    reset();
}

void WavesResonator::reset() noexcept
{
    resonator.reset();
    feedbackState.fill(0.0f);
    phase = 0.0f;
}

float WavesResonator::resonatorCutoff(int wavesMode) noexcept
{
    switch (wavesMode)
    {
    case 0:
        return 50.0f;
    case 1:
        return 150.0f;
    case 2:
        return 350.0f;
    default:
        return 600.0f;
    }
}

void WavesResonator::beginBlock(const EngineSettings& settings) noexcept
{
    const auto nyquistLimit = static_cast<float>(0.49 * sampleRate);
    resonator.setCutoffFrequency(std::min(nyquistLimit, resonatorCutoff(settings.wavesMode)));

    const float amount = settings.wavesFeedback * 0.01f * kMaxFeedback;
    feedback = amount < 0.0f ? 0.0f : std::min(kMaxFeedback, amount);
    depth = settings.wavesDepth * 0.01f;
    increment = static_cast<float>(static_cast<double>(settings.wavesRate) / sampleRate);
}

void WavesResonator::beginChunk(int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        modulationChunk[i] = (std::sin(kTwoPi * phase) * 0.5f + 0.5f) * depth;
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}

void WavesResonator::process(const float* const* input, float* const* output, int numChannels, int numSamples,
                             const EngineSettings& settings) noexcept
{
    beginBlock(settings);
    for (int offset = 0; offset < numSamples; offset += kChunk)
    {
        const int count = std::min(kChunk, numSamples - offset);
        beginChunk(count);
        for (int i = 0; i < count; ++i)
            resonateFrame(i, input, output, offset + i, numChannels);
    }
}
