#pragma once

#include "EngineSettings.h"
#include "TptFilter.h"

#include <array>
#include <cmath>

/**
    The swell of the waves: a low-tuned band-pass resonator fed back on itself through a soft clipper,
    whose output is slowly amplitude-modulated by a sine.

    Besides process(), which works on whole blocks, it offers its per-sample steps for a sample loop
    shared with other stages: beginBlock() once per block, beginChunk() for every kChunk samples (it
    computes their modulation ahead), then resonateFrame() for each sample of the chunk.
*/
class WavesResonator
{
public:
    static constexpr int kMaxChannels = TptFilter::kMaxChannels;

    /** The most samples whose modulation beginChunk() computes ahead. */
    static constexpr int kChunk = 64;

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

    /** Reads the block's settings: tuning, feedback, modulation depth and rate. */
    void beginBlock(const EngineSettings& settings) noexcept;

    /** Computes the modulation of each of the next count samples (at most kChunk) and advances the
        modulation's phase past them. */
    void beginChunk(int count) noexcept;

    /** Resonates sample `position` of each channel, the index-th sample of the chunk. */
    void resonateFrame(int index, const float* const* input, float* const* output, int position,
                       int numChannels) noexcept
    {
        const float modulation = modulationChunk[index];
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = feedbackState[static_cast<std::size_t>(ch)];
            // Without feedback the clipper's product is zero, and the tanh need not be paid for.
            const float recirculated = feedback > 0.0f ? std::tanh(state) * feedback : 0.0f;
            state = resonator.processSample(ch, recirculated + input[ch][position]);
            output[ch][position] = state * modulation;
        }
    }

    /** The resonator's tuning in Hz for a waves mode: 50, 150, 350, or 600 for "Light" and any value
        outside the table. */
    static float resonatorCutoff(int wavesMode) noexcept;

    /** The share of its last output the resonator feeds back, 0..0.95, for a feedback in percent. */
    static float feedbackGain(float wavesFeedbackPercent) noexcept;

    /** The small-signal gain once round the feedback loop at the resonator's tuning: the feedback
        gain times the band-pass's peak gain (its resonance; the soft clipper's slope at rest is 1).
        From 1 on, the resonator rings on by itself after the input stops. */
    static float loopGain(float wavesFeedbackPercent) noexcept;

    /** Seconds for the resonator's ring to fall by 60 dB once the input stops; infinity when the
        loop gain reaches 1. */
    static double ringSeconds(int wavesMode, float wavesFeedbackPercent, double sampleRate) noexcept;

private:
    TptFilter resonator;
    std::array<float, kMaxChannels> feedbackState{};
    float modulationChunk[kChunk] = {};
    double sampleRate = 44100.0;
    float phase = 0.0f;
    float feedback = 0.0f, depth = 0.0f, increment = 0.0f;
};
