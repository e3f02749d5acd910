#include "WavesResonator.h"

#include <algorithm>
#include <cmath>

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

void WavesResonator::process(const float* const* input, float* const* output, int numChannels, int numSamples,
                             const EngineSettings& settings) noexcept
{
    const auto nyquistLimit = static_cast<float>(0.49 * sampleRate);
    resonator.setCutoffFrequency(std::min(nyquistLimit, resonatorCutoff(settings.wavesMode)));

    const float feedback = settings.wavesFeedback * 0.01f * kMaxFeedback;
    const float fb = feedback < 0.0f ? 0.0f : std::min(kMaxFeedback, feedback);
    const float depth = settings.wavesDepth * 0.01f;
    const auto increment = static_cast<float>(static_cast<double>(settings.wavesRate) / sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        const float modulation = (std::sin(kTwoPi * phase) * 0.5f + 0.5f) * depth;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = feedbackState[static_cast<size_t>(ch)];
            // Without feedback the clipper's product is zero, and the tanh need not be paid for.
            const float recirculated = fb > 0.0f ? std::tanh(state) * fb : 0.0f;
            state = resonator.processSample(ch, recirculated + input[ch][i]);
            output[ch][i] = state * modulation;
        }

        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}
