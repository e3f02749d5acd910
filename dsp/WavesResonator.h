#pragma once

#include "EngineSettings.h"
#include "TptFilter.h"

#include <array>

/**
    The swell of the waves: a low-tuned band-pass resonator fed back on itself through a soft clipper,
    whose output is slowly amplitude-modulated by a sine.
*/
class WavesResonator
{
public:
    static constexpr int kMaxChannels = TptFilter::kMaxChannels;

    /** Creates the resonator: a band-pass with resonance 2. */
    WavesResonator();

    /** Sets the sample rate and clears all state. */
    void prepare(double newSampleRate) noexcept;

    /** Clears the resonator, its feedback and restarts the modulation at phase 0. */
    void reset() noexcept;

    /** Resonates numChannels channels of numSamples samples from input into output (different
        memory). Settings are read once per call. */
    void process(const float* const* input, float* const* output, int numChannels, int numSamples,
                 const EngineSettings& settings) noexcept;

    /** The resonator's tuning in Hz for a waves mode: 50, 150, 350, or 600 for "Light" and any value
        outside the table. */
    static float resonatorCutoff(int wavesMode) noexcept;

private:
    TptFilter resonator;
    std::array<float, kMaxChannels> feedbackState{};
    double sampleRate = 44100.0;
    float phase = 0.0f;
};
