#include "DepthFilter.h"

#include "FastMath.h"
#include "WrappingPhase.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kButterworthResonance = 0.70710677f;
constexpr float kTwoPi = 6.2831855f;
// A jump across the whole depth range sweeps the resonant stages through nine octaves; in less time
// than this they ring as the sweep passes the signal's frequencies.
constexpr double kCutoffGlideSeconds = 0.05;
} // namespace

void DepthFilter::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    cutoffGlide.prepare(sampleRate, kCutoffGlideSeconds);
    lfoDepthGlide.prepare(sampleRate);
    slopeFade.prepare(sampleRate);
    shapeFade.prepare(sampleRate);
    reset();
}

void DepthFilter::reset() noexcept
{
    clearMemories();
    lfoPhase = 0.0f;
    randomValue = 0.0f;
    cutoffGlide.restart();
    cutoffTarget = -1.0f;
    lfoDepthGlide.restart();
    slopeFade.stop();
    shapeFade.stop();
    switchesPrimed = false;
}

void DepthFilter::rest(int numSamples, const EngineSettings& settings) noexcept
{
    beginBlock(settings);
    // A setting moved during the rest glides on through it, so that a wake finds every glide and
    // fade where the running filter would have it.
    followCutoff(settings.cutoffHz);
    cutoffGlide.advance(numSamples);
    lfoDepthGlide.advance(numSamples);
    slopeFade.advance(numSamples);
    shapeFade.advance(numSamples);
    // Each wrap starts a step of the random shape, in order; only the last step's value remains.
    for (int wraps = WrappingPhase::skip(lfoPhase, block.increment, numSamples); wraps > 0; --wraps)
        drawRandomValue();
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
    // exp2 gives what pow(2, x) gives for every float x in the sweep's -2..2 octaves (checked value
    // by value on the library we ship with), for a fraction of the cost.
    const float modulated = cutoffHz * std::exp2(lfo * octaves);
    return modulated < kMinCutoffHz ? kMinCutoffHz : std::min(nyquistLimit, modulated);
}

void DepthFilter::followSwitches(const EngineSettings& settings) noexcept
{
    const int stages = activeStages(settings.slope);
    if (stages != block.numActive && !slopeFade.isFading())
    {
        if (switchesPrimed)
        {
            oldNumActive = block.numActive;
            oldSlopeMemories = memories;
            slopeFade.start();
        }
        block.numActive = stages;
    }
    const int shape = settings.lfoShape;
    if (shape != block.shape && !shapeFade.isFading())
    {
        if (switchesPrimed)
        {
            oldShape = block.shape;
            shapeFade.start();
        }
        block.shape = shape;
    }
    switchesPrimed = true;
}

void DepthFilter::beginBlock(const EngineSettings& settings) noexcept
{
    followSwitches(settings);

    // Only the last running stage resonates; the ones before it stay flat, so a steeper slope does
    // not stack resonant peaks. Idle stages are set too, and come back flat.
    const float q = settings.resonance * 0.01f * 4.0f + 0.5f;
    for (int k = 0; k < kNumStages; ++k)
        resonances[static_cast<std::size_t>(k)] = k == block.numActive - 1 ? q : kButterworthResonance;

    lfoDepthGlide.follow(settings.lfoDepth);
    block.octaves = lfoDepthGlide.getTarget() * 0.01f * 2.0f;
    block.increment = static_cast<float>(static_cast<double>(settings.lfoRate) / sampleRate);
    block.nyquistLimit = static_cast<float>(0.49 * sampleRate);
    block.flatR2 = TptFilter::dampingTerm(kButterworthResonance);
    block.lastR2 = TptFilter::dampingTerm(q);
}

void DepthFilter::drawRandomValue() noexcept
{
    randomValue = random.nextFloat() * 2.0f - 1.0f;
}

void DepthFilter::followCutoff(float cutoffHz) noexcept
{
    // The glide runs in octaves, as the depth setting does: evenly through the range, where a glide
    // in Hz would rush through the low octaves. Only a new value costs a logarithm.
    if (cutoffHz != cutoffTarget)
    {
        cutoffTarget = cutoffHz;
        cutoffGlide.follow(std::log2(cutoffHz));
    }
}

bool DepthFilter::isMoving() const noexcept
{
    return cutoffGlide.isGliding() || lfoDepthGlide.isGliding() || shapeFade.isFading();
}

void DepthFilter::sweepResting(float* cutoffs, int count) noexcept
{
    // Locals, which the random generator's calls cannot change behind the compiler's back.
    const int shape = block.shape;
    const float base = cutoffTarget, octaves = block.octaves, limit = block.nyquistLimit;
    for (int i = 0; i < count; ++i)
    {
        const float lfo = lfoValue(shape, lfoPhase, randomValue);
        advanceLfo();
        cutoffs[i] = modulatedCutoff(base, lfo, octaves, limit);
    }
}

void DepthFilter::sweepMoving(float* cutoffs, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float lfo = lfoAt(lfoPhase);
        advanceLfo();
        const float octaves = lfoDepthGlide.isGliding() ? lfoDepthGlide.next() * 0.01f * 2.0f : block.octaves;
        const float base = cutoffGlide.isGliding() ? std::exp2(cutoffGlide.next()) : cutoffTarget;
        cutoffs[i] = modulatedCutoff(base, lfo, octaves, block.nyquistLimit);
    }
}

float DepthFilter::lfoAt(float phase) noexcept
{
    const float lfo = lfoValue(block.shape, phase, randomValue);
    if (!shapeFade.isFading())
        return lfo;
    const float weight = shapeFade.next();
    return lfoValue(oldShape, phase, randomValue) * (1.0f - weight) + lfo * weight;
}

void DepthFilter::advanceLfo() noexcept
{
    if (WrappingPhase::step(lfoPhase, block.increment))
        drawRandomValue();
}

void DepthFilter::beginChunk(int count, const EngineSettings& settings) noexcept
{
    // In passes rather than sample by sample: the LFO and the random generator advance in sample
    // order, then the tangents of the whole chunk run side by side on a vector path. Every running
    // stage takes the same cutoff, so its tangent is computed once for all. The sine and the power of
    // two stay the library's: it rounds about one value in a thousand differently from a correctly
    // rounded evaluation, and a resonant sweep turns such a last-place change of its cutoff into a
    // -130 dB change of the output.
    float cutoffs[kChunk];
    followCutoff(settings.cutoffHz);
    if (isMoving())
        sweepMoving(cutoffs, count);
    else
        sweepResting(cutoffs, count);
    // The angles' divides in a loop of their own, which vectorises, rather than each waiting behind
    // the library calls of its sample.
    double angles[kChunk];
    for (int i = 0; i < count; ++i)
        angles[i] = TptFilter::cutoffAngle(cutoffs[i], sampleRate);
    FastMath::tan(angles, chunk.gain, count, VectorPath::active());
    for (int i = 0; i < count; ++i)
    {
        chunk.flatNormaliser[i] = TptFilter::normaliser(chunk.gain[i], block.flatR2);
        chunk.lastNormaliser[i] = TptFilter::normaliser(chunk.gain[i], block.lastR2);
    }
}

template <int NumActive>
void DepthFilter::filterChunk(const float* const* input, float* const* output, int numChannels, int offset,
                              int count) noexcept
{
    Memories m = memories;
    for (int i = 0; i < count; ++i)
        filterFrame<NumActive, 0>(m, i, input, output, offset + i, numChannels);
    memories = m;
}

void DepthFilter::crossfadeSlope(const float* const* input, float* const* output, int numChannels, int offset,
                                 int count) noexcept
{
    if (!slopeFade.isFading())
        return;
    filterOldSlope(input, numChannels, offset, count);
    blendOutOldSlope(output, numChannels, offset, count);
}

void DepthFilter::filterOldSlope(const float* const* input, int numChannels, int offset, int count) noexcept
{
    switch (oldNumActive)
    {
    case 1:
        filterOldSlopeWith<1>(input, numChannels, offset, count);
        break;
    case 2:
        filterOldSlopeWith<2>(input, numChannels, offset, count);
        break;
    default:
        filterOldSlopeWith<4>(input, numChannels, offset, count);
        break;
    }
}

template <int NumActive>
void DepthFilter::filterOldSlopeWith(const float* const* input, int numChannels, int offset,
                                     int count) noexcept
{
    const float* chunkInput[kMaxChannels] = {};
    float* oldOutput[kMaxChannels] = {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        chunkInput[ch] = input[ch] + offset;
        oldOutput[ch] = oldSlopeOutput[ch];
    }
    for (int i = 0; i < count; ++i)
        filterFrame<NumActive, 0>(oldSlopeMemories, i, chunkInput, oldOutput, i, numChannels);
}

void DepthFilter::blendOutOldSlope(float* const* output, int numChannels, int offset, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float weight = slopeFade.next();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& y = output[ch][offset + i];
            y = oldSlopeOutput[ch][i] * (1.0f - weight) + y * weight;
        }
    }
}

void DepthFilter::process(const float* const* input, float* const* output, int numChannels, int numSamples,
                          const EngineSettings& settings) noexcept
{
    beginBlock(settings);
    for (int offset = 0; offset < numSamples; offset += kChunk)
    {
        const int count = std::min(kChunk, numSamples - offset);
        beginChunk(count, settings);
        // The old slope hears the input before the new one may overwrite it in place.
        const bool fading = slopeFade.isFading();
        if (fading)
            filterOldSlope(input, numChannels, offset, count);
        switch (block.numActive)
        {
        case 1:
            filterChunk<1>(input, output, numChannels, offset, count);
            break;
        case 2:
            filterChunk<2>(input, output, numChannels, offset, count);
            break;
        default:
            filterChunk<4>(input, output, numChannels, offset, count);
            break;
        }
        if (fading)
            blendOutOldSlope(output, numChannels, offset, count);
    }
}
