#pragma once

#include "DepthFilter.h"
#include "DravinP1AProcessor.h"
#include "EngineSettings.h"
#include "SleepGate.h"
#include "SpaceSection.h"
#include "StereoSpread.h"
#include "VConsoleEngine.h"
#include "WavesResonator.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/**
    The underwater effect engine: turns the wet copy of each block into the processed signal.

    Each channel runs, in parallel, through the depth filter followed by the passive equaliser and
    through the waves resonator followed by the stereo spread; their sum is the direct path, and a
    copy of it feeds the space section's reverb, which adds itself back scaled by the wet setting. The
    console saturation colours the result last. Channels 0 and 1 get everything; on a mono bus the
    equaliser and the console's second channel hear channel 0, and channels above 1 skip the
    equaliser and the console (and the hall, which is stereo).

    On silence it sleeps (see SleepGate): it stops computing and gives out exact zeros, while its
    LFOs and random sequences move on as if it computed, so that from the first sample above the
    floor on it sounds as an engine that never slept would, to within the floor. A setting that rings
    on by itself never sleeps.

    Parameters reach it through `settings`, written by the processor on whichever thread changed a
    parameter and read on the audio thread; a torn update across fields for one block is accepted.
*/
class OndrelUnderwaterEffect
{
public:
    using Settings = EngineSettings;

    /** The most channels processed; further channels of a buffer are left as they are. */
    static constexpr int kMaxChannels = TptFilter::kMaxChannels;

    /** Sizes all working memory for the given rate, block size and channel count, then resets.
        Allocates: call it outside the audio callback (or accept the cost when the host forces it). */
    void prepare(const juce::dsp::ProcessSpec& setup);

    /** Clears all signal state, restarting every tail; settings, coefficients, the console's state and
        the random generator's sequence stay. */
    void reset() noexcept;

    /** Clears all signal state like reset(), and the console's few milliseconds of filter memory too,
        so that the engine runs exactly as it did after prepare(): for a host's reset, after which
        nothing of the last playback may sound. Allocates nothing. */
    void restart() noexcept;

    /** Processes the buffer in place. Blocks longer than the prepared size are processed in parts of
        the prepared size, so nothing is ever allocated here. Does nothing before prepare().
        Should a stage's state turn non-finite all the same, the part's non-finite samples become 0
        and the engine resets, so the sound comes back with the next part. A part the engine sleeps
        through becomes exact zeros. */
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    /** Lets numSamples samples go by unheard, when the output is not used (the plug-in bypassed):
        the engine falls asleep at once, dropping its tails, and only its LFOs move on. The next
        process() with an input above the floor wakes it. */
    void rest(int numSamples) noexcept;

    /** True while the engine sleeps. */
    bool isAsleep() const noexcept { return sleepGate.isAsleep(); }

    /** Lets the engine sleep on silence (the default) or keeps it computing every sample process()
        is given, as a reference to compare a sleeping engine with. */
    void setSleepAllowed(bool allowed) noexcept { sleepAllowed = allowed; }

    /** Seeds the random LFO shape's generator, for reproducible renders. */
    void setRandomSeed(juce::int64 seed) noexcept { depthFilter.setRandomSeed(seed); }

    /** How long the output rings on after the input stops with the current settings, in seconds:
        the reverb's decay or the waves resonator's ring, whichever is longer, plus the pre-delay;
        infinity while the resonator rings on by itself. */
    double getTailSeconds(double hostSampleRate) const noexcept;

    /** How many samples the processed signal runs behind its input at the prepared rate: where the
        response to an impulse peaks on a shallow setting (the depth filter open, no resonance, no
        sweep, no waves and no hall), which the equaliser's oversampling filters dominate. It does not
        follow the settings, so that a host never has to realign while playing. */
    int getLatencySamples() const noexcept { return latencySamples; }

    /** The latency getLatencySamples() reports once prepared at `sampleRate`: from a table for the
        usual rates, so that a host can be told it before the first prepare without running the
        stages; measured for any other rate, which allocates. */
    static int latencyAt(double sampleRate);

    /** Measures the latency at `sampleRate` by running fresh stages on an impulse. Allocates. */
    static int measureLatency(double sampleRate);

    /** True when no sample is infinite or NaN. */
    static bool allFinite(const float* samples, int numSamples) noexcept;

    /** Sets every infinite or NaN sample to 0 and leaves the others as they are. */
    static void replaceNonFinite(float* samples, int numSamples) noexcept;

    Settings settings;

private:
    // The direct path's stages share one sample loop, so that their recursions overlap in time.
    static_assert(DepthFilter::kChunk == WavesResonator::kChunk, "the stages compute their chunks together");
    static constexpr int kChunk = DepthFilter::kChunk;

    void processPart(float* const* channels, int numChannels, int numSamples) noexcept;
    void computePart(float* const* channels, int numChannels, int numSamples) noexcept;
    bool mayRest() const noexcept;
    bool gaveOutOnlySilence(float* const* channels, int numChannels, int numSamples) const noexcept;
    void fallAsleep() noexcept;
    void letTimePass(int numSamples) noexcept;
    void runDirectPath(float* const* channels, float* const* filtered, float* const* waved, int numChannels,
                       int numSamples) noexcept;
    template <int NumChannels>
    void runDirectChunkFor(float* const* channels, float* const* filtered, float* const* waved,
                           int numChannels, int offset, int count) noexcept;
    template <int NumDepthStages>
    void runStereoDirectChunk(float* const* channels, float* const* filtered, float* const* waved, int offset,
                              int count) noexcept;
    template <int NumDepthStages, int NumChannels>
    void runDirectChunk(float* const* channels, float* const* filtered, float* const* waved, int numChannels,
                        int offset, int count) noexcept;
    void equalise(float* const* filtered, int numChannels, int numSamples) noexcept;
    void recoverFromNonFiniteState(float* const* channels, int numChannels, int numSamples) noexcept;

    int numChannels = 2;
    int maxBlockSize = 0;
    int latencySamples = 0;
    bool sleepAllowed = true;
    SleepGate sleepGate;

    DepthFilter depthFilter;
    WavesResonator waves;
    StereoSpread spread;
    SpaceSection space;
    DravinP1AProcessor equaliser;
    VConsoleEngine console;
    juce::AudioBuffer<float> filteredBuffer, wavesBuffer;
};
