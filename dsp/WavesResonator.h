#pragma once

#include "EngineSettings.h"
#include "SettingGlide.h"
#include "TptFilter.h"
#include "windows/GlibcTanhf.h"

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

    /** Sets the sample rate and clears all state. */
    void prepare(double newSampleRate) noexcept;

    /** Clears the resonator, its feedback and restarts the modulation at phase 0. */
    void reset() noexcept;

    /** Clears the resonator and its feedback; the modulation keeps its phase. */
    void clearMemories() noexcept { memories = Memories{}; }

    /** True while every memory of the first numChannels channels lies below `floor` in magnitude.
        The output alone cannot tell: at a waves depth of 0 it is silent while the resonator may ring
        on for minutes, which raising the depth would make heard. */
    bool holdsLessThan(float floor, int numChannels) const noexcept;

    /** Moves the modulation's phase and the settings' glides on over numSamples samples as
        resonating them would, without resonating: for a rest, after which the swell goes on where it
        would be. */
    void rest(int numSamples, const EngineSettings& settings) noexcept;

    /** Resonates numChannels channels of numSamples samples from input into output (different
        memory). Settings are read once per call. */
    void process(const float* const* input, float* const* output, int numChannels, int numSamples,
                 const EngineSettings& settings) noexcept;

    /** Reads the block's settings: tuning, feedback, modulation depth and rate. */
    void beginBlock(const EngineSettings& settings) noexcept;

    /** Computes the modulation of each of the next count samples (at most kChunk) and advances the
        modulation's phase past them. While the tuning glides, it moves once per chunk. */
    void beginChunk(int count) noexcept;

    /** The resonator's memories and each channel's last output, which it feeds back. A sample loop
        works on a local copy (from getMemories(), back through setMemories()), which the compiler
        keeps in registers. */
    struct Memories
    {
        float s1[kMaxChannels] = {}, s2[kMaxChannels] = {}, fedBack[kMaxChannels] = {};
    };

    const Memories& getMemories() const noexcept { return memories; }
    void setMemories(const Memories& newMemories) noexcept { memories = newMemories; }

    /** Resonates sample `position` of each channel, the index-th sample of the chunk, on the given
        memories. NumChannels fixes the channel count at compile time; 0 takes numChannels. */
    template <int NumChannels>
    void resonateFrame(Memories& m, int index, const float* const* input, float* const* output, int position,
                       int numChannels) const noexcept
    {
        const float modulation = modulationChunk[index];
        const int channels = NumChannels > 0 ? NumChannels : numChannels;
        for (int ch = 0; ch < channels; ++ch)
        {
            m.fedBack[ch] = TptFilter::step(recirculated(m.fedBack[ch]) + input[ch][position], m.s1[ch],
                                            m.s2[ch], g, h, gPlusR2)
                                .bandpass;
            output[ch][position] = m.fedBack[ch] * modulation;
        }
    }

    /** What the clipper feeds back of a channel's last output, which the resonator's next step adds
        to its input. */
    float recirculated(float fedBack) const noexcept
    {
        // Without feedback the clipper's product is zero, and the tanh need not be paid for.
        return feedback > 0.0f ? GlibcTanhf::tanhAsOnLinux(fedBack) * feedback : 0.0f;
    }

    /** The band-pass's coefficients for the block, for a sample loop that runs the steps itself: the
        resonator's output is the band-pass output of recirculated() + input. */
    TptFilter::Coefficients getCoefficients() const noexcept { return {g, h, gPlusR2}; }

    /** The modulation the index-th output of the chunk is multiplied by. */
    float getModulation(int index) const noexcept { return modulationChunk[index]; }

    /** The resonator's tuning in Hz for a waves mode: 50, 150, 350, or 600 for "Light" and any value
        outside the table. */
    static float resonatorCutoff(int wavesMode) noexcept;

    /** The share of its last output the resonator feeds back, 0..0.95, for a feedback in percent. */
    static float feedbackGain(float wavesFeedbackPercent) noexcept;

    /** The small-signal gain once round the feedback loop at the resonator's tuning: the feedback
        gain times the band-pass's peak gain (its resonance; the soft clipper's slope at rest is 1).
        From 1 on, the resonator rings on by itself after the input stops. */
    static float loopGain(float wavesFeedbackPercent) noexcept;

    /** True when the feedback makes the resonator ring on by itself: a loop gain of 1 or more. */
    static bool sustains(float wavesFeedbackPercent) noexcept
    {
        return loopGain(wavesFeedbackPercent) >= 1.0f;
    }

    /** Seconds for the resonator's ring to fall by 60 dB once the input stops; infinity when the
        loop gain reaches 1. */
    static double ringSeconds(int wavesMode, float wavesFeedbackPercent, double sampleRate) noexcept;

private:
    void tune(float cutoffHz) noexcept;

    Memories memories;
    float modulationChunk[kChunk] = {};
    float g = 0.0f, h = 0.0f, gPlusR2 = 0.0f; // the band-pass's coefficients (see TptFilter)
    double sampleRate = 44100.0;
    float phase = 0.0f;
    float feedback = 0.0f, depth = 0.0f, increment = 0.0f;
    // A new waves mode glides the tuning, a new depth the modulation, rather than stepping them.
    SettingGlide tuning, depthGlide;
};
