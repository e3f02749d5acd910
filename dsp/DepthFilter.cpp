#include "DepthFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kButterworthResonance = 0.70710677f;
constexpr float kTwoPi = 6.2831855f;
} // namespace

DepthFilter::DepthFilter()
{
    for (auto& stage : stages)
        stage.setType(TptFilter::Type::lowpass);
}

void DepthFilter::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& stage : stages)
        stage.prepare(sampleRate);
    reset();
}

void DepthFilter::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
    lfoPhase = 0.0f;
    randomValue = 0.0f;
}

int DepthFilter::activeStages(int slope) noexcept
{
    if (slope <= 0)
        return 1;
    return slope == 1 ? 2 : 4;
}

float DepthFilter::lfoValue(int shape, float phase, float randomValue) noexcept
{
    switch (shape)
    {
    case 0:
        return std::sin(kTwoPi * phase);
    case 1:
        return std::abs(phase - 0.5f) * 4.0f - 1.0f;
    case 2:
        return 2.0f * phase - 1.0f;
    case 3:
        return phase < 0.5f ? 1.0f : -1.0f;
    default:
        return randomValue;
    }
}

float DepthFilter::modulatedCutoff(float cutoffHz, float lfo, float octaves, float nyquistLimit) noexcept
{
    const float modulated = cutoffHz * std::pow(2.0f, lfo * octaves);
    return modulated < kMinCutoffHz ? kMinCutoffHz : std::min(nyquistLimit, modulated);
}

void DepthFilter::setUpStages(int numActive, float resonancePercent) noexcept
{
    // Only the last running stage resonates; the ones before it stay flat, so a steeper slope does
    // not stack resonant peaks.
    const float q = resonancePercent * 0.01f * 4.0f + 0.5f;
    for (int k = 0; k < kNumStages; ++k)
        stages[static_cast<size_t>(k)].setResonance(k == numActive - 1 ? q : kButterworthResonance);
}

void DepthFilter::advanceLfo(float increment) noexcept
{
    const float previous = lfoPhase;
    lfoPhase += increment;
    if (lfoPhase >= 1.0f)
        lfoPhase -= 1.0f;
    if (lfoPhase < previous)
        randomValue = random.nextFloat() * 2.0f - 1.0f;
}

void DepthFilter::process(const float* const* input, float* const* output, int numChannels, int numSamples,
                          const EngineSettings& settings) noexcept
{
    const int numActive = activeStages(settings.slope);
    setUpStages(numActive, settings.resonance);

    const int shape = settings.lfoShape;
    const float octaves = settings.lfoDepth * 0.01f * 2.0f;
    const auto increment = static_cast<float>(static_cast<double>(settings.lfoRate) / sampleRate);
    const auto nyquistLimit = static_cast<float>(0.49 * sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        const float lfo = lfoValue(shape, lfoPhase, randomValue);
        const float cutoffHz = modulatedCutoff(settings.cutoffHz, lfo, octaves, nyquistLimit);

        // Every running stage takes the same cutoff, so its tangent is computed once for all.
        const auto cutoff = TptFilter::makeCutoff(cutoffHz, sampleRate);
        for (int k = 0; k < numActive; ++k)
            stages[static_cast<size_t>(k)].setCutoff(cutoff);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float y = input[ch][i];
            for (int k = 0; k < numActive; ++k)
                y = stages[static_cast<size_t>(k)].processSample(ch, y);
            output[ch][i] = y;
        }

        advanceLfo(increment);
    }
}
