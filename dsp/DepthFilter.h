#pragma once

#include "EngineSettings.h"
#include "SettingGlide.h"
#include "SwitchCrossfade.h"
#include "TptFilter.h"

#include <juce_core/juce_core.h>

#include <array>

/**
    The muffling of sound under water: one, two or four low-pass stages in series, the last of them
    resonant, whose common cutoff follows the depth setting and is swept every sample by an LFO
    (sine, triangle, saw, square or a random step per cycle).

    Besides process(), which filters whole blocks, the filter offers its per-sample steps, so that a
    caller can run it inside a sample loop shared with other stages: beginBlock() once per block,
    beginChunk() for every kChunk samples (it computes their cutoffs ahead), then filterFrame() for
    each sample of the chunk.
*/
class DepthFilter
{
public:
    static constexpr int kNumStages = 4;
    static constexpr int kMaxChannels = TptFilter::kMaxChannels;

    /** The most samples whose cutoffs beginChunk() computes ahead. */
    static constexpr int kChunk = 64;

    /** The base cutoff at the shallowest depth, in Hz: the filter at its most open. */
    static constexpr float kShallowestCutoffHz = 14000.0f;

    /** The lowest cutoff the sweep may reach, in Hz. */
    static constexpr float kMinCutoffHz = 20.0f;

    /** Creates the filter; the random shape's generator gets a random seed. */
    DepthFilter() = default;

    /** Sets the sample rate and clears all state. */
    void prepare(double newSampleRate) noexcept;

    /** Clears the filter states and restarts the LFO at phase 0 with a random value of 0. */
    void reset() noexcept;

    /** Clears the filter states; the LFO keeps its phase, its random value and its sequence. */
    void clearMemories() noexcept
    {
        memories = Memories{};
        oldSlopeMemories = Memories{};
    }

    /** Moves the LFO, the random generator and the settings' glides and fades on over numSamples
        samples as filtering them would, without filtering: for a rest, after which the sweep goes on
        where it would be. */
    void rest(int numSamples, const EngineSettings& settings) noexcept;

    /** Seeds the random shape's generator, for reproducible results. */
    void setRandomSeed(juce::int64 seed) noexcept { random.setSeed(seed); }

    /** Filters numChannels channels of numSamples samples from input into output (which may be the
        same memory). The cutoff setting is read every kChunk samples, the others once per call. */
    void process(const float* const* input, float* const* output, int numChannels, int numSamples,
                 const EngineSettings& settings) noexcept;

    /** Reads the settings that hold for a block: slope, resonance and the LFO's shape, depth and rate. */
    void beginBlock(const EngineSettings& settings) noexcept;

    /** Computes the cutoff of each of the next count samples (at most kChunk) and advances the LFO
        past them; the cutoff setting is read once for them, since a new one glides there anyway. */
    void beginChunk(int count, const EngineSettings& settings) noexcept;

    /** While a new slope fades in, the old one runs beside it on its own memories: after the chunk's
        samples have gone through filterFrame(), and while the chunk's input is still there, this
        filters them the old way and blends that out as the new way fades in. Nothing while no
        slope fades. */
    void crossfadeSlope(const float* const* input, float* const* output, int numChannels, int offset,
                        int count) noexcept;

    /** How many stages the block runs: the NumActive that filterFrame() must be called with. */
    int getNumActiveStages() const noexcept { return block.numActive; }

    /** The filter memories of every stage and channel. A sample loop works on a local copy (from
        getMemories(), back through setMemories()), which the compiler keeps in registers: it could
        not prove that the loop's output stores leave the object's own memories alone. */
    struct Memories
    {
        float s1[kNumStages][kMaxChannels] = {}, s2[kNumStages][kMaxChannels] = {};
    };

    const Memories& getMemories() const noexcept { return memories; }
    void setMemories(const Memories& newMemories) noexcept { memories = newMemories; }

    /** Filters sample `position` of each channel, the index-th sample of the chunk, on the given
        memories. NumChannels fixes the channel count at compile time; 0 takes numChannels. */
    template <int NumActive, int NumChannels>
    void filterFrame(Memories& m, int index, const float* const* input, float* const* output, int position,
                     int numChannels) const noexcept
    {
        const int channels = NumChannels > 0 ? NumChannels : numChannels;
        for (int ch = 0; ch < channels; ++ch)
        {
            float y = input[ch][position];
            for (int k = 0; k < NumActive; ++k)
            {
                const auto c = getStageCoefficients(index, k == NumActive - 1);
                y = TptFilter::step(y, m.s1[k][ch], m.s2[k][ch], c.g, c.h, c.gPlusR2).lowpass;
            }
            output[ch][position] = y;
        }
    }

    /** The coefficients of a stage at the index-th sample of the chunk: those of the resonant last
        running stage or those of the flat stages before it. */
    TptFilter::Coefficients getStageCoefficients(int index, bool lastStage) const noexcept
    {
        const float g = chunk.gain[index];
        return lastStage ? TptFilter::Coefficients{g, chunk.lastNormaliser[index], g + block.lastR2}
                         : TptFilter::Coefficients{g, chunk.flatNormaliser[index], g + block.flatR2};
    }

    /** The number of stages a slope setting runs: 1, 2 or 4. */
    static int activeStages(int slope) noexcept;

    /** The LFO's value in -1..1 for a shape and a phase in [0, 1). */
    static float lfoValue(int shape, float phase, float randomValue) noexcept;

    /** The base cutoff moved by lfo * octaves, held within kMinCutoffHz..nyquistLimit. */
    static float modulatedCutoff(float cutoffHz, float lfo, float octaves, float nyquistLimit) noexcept;

    /** The resonance the last block gave a stage (0..kNumStages - 1). */
    float getStageResonance(int stage) const noexcept { return resonances[static_cast<std::size_t>(stage)]; }

private:
    /** The block's fixed values: LFO shape, depth and step, damping terms, the sweep's upper limit. */
    struct BlockSetUp
    {
        int numActive = 2, shape = 0;
        float octaves = 0.0f, increment = 0.0f, nyquistLimit = 0.0f, flatR2 = 0.0f, lastR2 = 0.0f;
    };

    /** The coefficients of each sample of a chunk: the shared gain, and the normalisers of the flat
        stages and of the resonant last one. */
    struct ChunkCoefficients
    {
        float gain[kChunk] = {}, flatNormaliser[kChunk] = {}, lastNormaliser[kChunk] = {};
    };

    template <int NumActive>
    void filterChunk(const float* const* input, float* const* output, int numChannels, int offset,
                     int count) noexcept;
    void drawRandomValue() noexcept;
    void filterOldSlope(const float* const* input, int numChannels, int offset, int count) noexcept;
    template <int NumActive>
    void filterOldSlopeWith(const float* const* input, int numChannels, int offset, int count) noexcept;
    void blendOutOldSlope(float* const* output, int numChannels, int offset, int count) noexcept;
    void followSwitches(const EngineSettings& settings) noexcept;
    void followCutoff(float cutoffHz) noexcept;
    bool isMoving() const noexcept;
    void sweepResting(float* cutoffs, int count) noexcept;
    void sweepMoving(float* cutoffs, int count) noexcept;
    float lfoAt(float phase) noexcept;
    void advanceLfo() noexcept;

    std::array<float, kNumStages> resonances{0.70710678f, 0.70710678f, 0.70710678f, 0.70710678f};
    Memories memories;
    BlockSetUp block;
    ChunkCoefficients chunk;
    double sampleRate = 44100.0;
    float lfoPhase = 0.0f;
    float randomValue = 0.0f;
    juce::Random random;

    // A new base cutoff or LFO depth glides there; a new slope or LFO shape crossfades from the old
    // one, and a change during the fade waits for it to end. The first block after a reset takes
    // them at once.
    SettingGlide cutoffGlide, lfoDepthGlide; // the cutoff's in octaves
    float cutoffTarget = -1.0f;
    SwitchCrossfade slopeFade, shapeFade;
    bool switchesPrimed = false;
    int oldNumActive = 2, oldShape = 0;
    Memories oldSlopeMemories;
    float oldSlopeOutput[kMaxChannels][kChunk] = {};
};
