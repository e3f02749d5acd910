#pragma once

#include "EngineSettings.h"
#include "TptFilter.h"

#include <juce_core/juce_core.h>

#include <array>

/**
    The muffling of sound under water: one, two or four low-pass stages in series, the last of them
    resonant, whose common cutoff follows the depth setting and is swept every sample by an LFO
    (sine, triangle, saw, square or a random step per cycle).
*/
class DepthFilter
{
public:
    static constexpr int kNumStages = 4;
    static constexpr int kMaxChannels = TptFilter::kMaxChannels;

    /** The lowest cutoff the sweep may reach, in Hz. */
    static constexpr float kMinCutoffHz = 20.0f;

    /** Creates the filter; the random shape's generator gets a random seed. */
    DepthFilter();

    /** Sets the sample rate and clears all state. */
    void prepare(double newSampleRate) noexcept;

    /** Clears the filter states and restarts the LFO at phase 0 with a random value of 0. */
    void reset() noexcept;

    /** Seeds the random shape's generator, for reproducible results. */
    void setRandomSeed(juce::int64 seed) noexcept { random.setSeed(seed); }

    /** Filters numChannels channels of numSamples samples from input into output (which may be the
        same memory). The cutoff setting is read every sample, the others once per call. */
    void process(const float* const* input, float* const* output, int numChannels, int numSamples,
                 const EngineSettings& settings) noexcept;

    /** The number of stages a slope setting runs: 1, 2 or 4. */
    static int activeStages(int slope) noexcept;

    /** The LFO's value in -1..1 for a shape and a phase in [0, 1). */
    static float lfoValue(int shape, float phase, float randomValue) noexcept;

    /** The base cutoff moved by lfo * octaves, held within kMinCutoffHz..nyquistLimit. */
    static float modulatedCutoff(float cutoffHz, float lfo, float octaves, float nyquistLimit) noexcept;

    /** The resonance the last call gave a stage (0..kNumStages - 1). */
    float getStageResonance(int stage) const noexcept
    {
        return stages[static_cast<size_t>(stage)].getResonance();
    }

private:
    void setUpStages(int numActive, float resonancePercent) noexcept;
    void advanceLfo(float increment) noexcept;

    std::array<TptFilter, kNumStages> stages;
    double sampleRate = 44100.0;
    float lfoPhase = 0.0f;
    float randomValue = 0.0f;
    juce::Random random;
};
