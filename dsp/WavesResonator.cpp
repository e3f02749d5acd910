/*
 * Runs a fed-back band-pass on each channel and multiplies its output by a slow sine swell.
 * beginBlock() turns the settings into glide targets, feedback and phase increment; beginChunk()
 * then fills modulationChunk and, during a tuning glide, renews the coefficients, and
 * resonateFrame() reads both for each sample. The filter memories, phase and glides carry over
 * from block to block; rest() moves the phase and glides but leaves the memories as they are.
 */
#include "WavesResonator.h"

#include "WrappingPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Also a factor of the loop gain: 50 % feedback gives 0.5 * 0.95 * 2 = 0.95, so the ring dies
// away, and from about 52.6 % the gain reaches 1.
constexpr float kResonance = 2.0f;
constexpr float kMaxFeedback = 0.95f;
constexpr float kTwoPi = 6.2831855f;
constexpr double kPi = 3.141592653589793;
} // namespace

void WavesResonator::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    tuning.prepare(sampleRate);
    depthGlide.prepare(sampleRate);
    reset();
}

void WavesResonator::reset() noexcept
{
    clearMemories();
    phase = 0.0f;
    tuning.restart();
    depthGlide.restart();
}

void WavesResonator::rest(int numSamples, const EngineSettings& settings) noexcept
{
    beginBlock(settings);
    WrappingPhase::skip(phase, increment, numSamples);
    // A setting moved during the rest glides on through it, as it would have while running: the
    // tuning in the chunks processing takes, the depth sample by sample.
    if (tuning.isGliding())
    {
        float cutoffHz = tuning.getTarget();
        for (int offset = 0; offset < numSamples; offset += kChunk)
            cutoffHz = tuning.skip(std::min(kChunk, numSamples - offset));
        // No sample is filtered during a rest, so the coefficients are computed once, for the
        // cutoff the last chunk reached.
        tune(cutoffHz);
    }
    depthGlide.advance(numSamples);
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

float WavesResonator::feedbackGain(float wavesFeedbackPercent) noexcept
{
    const float amount = wavesFeedbackPercent * 0.01f * kMaxFeedback;
    return amount < 0.0f ? 0.0f : std::min(kMaxFeedback, amount);
}

float WavesResonator::loopGain(float wavesFeedbackPercent) noexcept
{
    return feedbackGain(wavesFeedbackPercent) * kResonance;
}

double WavesResonator::ringSeconds(int wavesMode, float wavesFeedbackPercent, double rate) noexcept
{
    // Must return before the division below, whose divisor is zero or negative from a loop gain of
    // 1 on.
    if (sustains(wavesFeedbackPercent))
        return std::numeric_limits<double>::infinity();
    const double gain = loopGain(wavesFeedbackPercent);

    // Feedback g around a band-pass s / (s^2 + s / Q + 1) leaves the damping (1 - g Q) / Q, so the
    // ring's envelope falls as exp(-pi f (1 - g Q) / Q t). (The loop's one-sample delay damps a
    // little more; this errs on the long side.)
    const double tuning = resonatorCutoff(wavesMode);
    const double cutoff = rate > 0.0 ? std::min(0.49 * rate, tuning) : tuning;
    const double decayPerSecond = kPi * cutoff * (1.0 - gain) / kResonance;
    // A fall of 60 dB is a factor of 1000: without feedback, 50 Hz decays at pi * 50 / 2 = 78.5
    // per second, which gives 6.91 / 78.5 = 0.088 s.
    return std::log(1000.0) / decayPerSecond;
}

void WavesResonator::beginBlock(const EngineSettings& settings) noexcept
{
    const auto nyquistLimit = static_cast<float>(0.49 * sampleRate);
    tuning.follow(std::min(nyquistLimit, resonatorCutoff(settings.wavesMode)));
    // During a glide beginChunk() or rest() sets the coefficients instead, so that they follow it
    // rather than jump to its target.
    if (!tuning.isGliding())
        tune(tuning.getTarget());

    feedback = feedbackGain(settings.wavesFeedback);
    depthGlide.follow(settings.wavesDepth);
    depth = depthGlide.getTarget() * 0.01f;
    increment = static_cast<float>(static_cast<double>(settings.wavesRate) / sampleRate);
}

void WavesResonator::tune(float cutoffHz) noexcept
{
    g = TptFilter::cutoffGain(cutoffHz, sampleRate);
    const float R2 = TptFilter::dampingTerm(kResonance);
    h = TptFilter::normaliser(g, R2);
    gPlusR2 = g + R2;
}

void WavesResonator::beginChunk(int count) noexcept
{
    if (tuning.isGliding())
        tune(tuning.skip(count));

    for (int i = 0; i < count; ++i)
    {
        // Maps the sine from -1..1 to 0..1, so a swell restarted at phase 0 begins half way up, at
        // 0.5.
        modulationChunk[i] = std::sin(kTwoPi * phase) * 0.5f + 0.5f;
        WrappingPhase::step(phase, increment);
    }
    if (depthGlide.isGliding())
        for (int i = 0; i < count; ++i)
            modulationChunk[i] *= depthGlide.next() * 0.01f;
    else
        for (int i = 0; i < count; ++i)
            modulationChunk[i] *= depth;
}

void WavesResonator::process(const float* const* input, float* const* output, int numChannels, int numSamples,
                             const EngineSettings& settings) noexcept
{
    beginBlock(settings);
    for (int offset = 0; offset < numSamples; offset += kChunk)
    {
        const int count = std::min(kChunk, numSamples - offset);
        beginChunk(count);
        Memories m = memories;
        for (int i = 0; i < count; ++i)
            resonateFrame<0>(m, i, input, output, offset + i, numChannels);
        memories = m;
    }
}

bool WavesResonator::holdsLessThan(float floor, int numChannels) const noexcept
{
    // The negated comparison below makes a NaN memory count as not under the floor; with no
    // channels the answer is true.
    for (int ch = 0; ch < std::min(numChannels, kMaxChannels); ++ch)
        for (const float held : {memories.s1[ch], memories.s2[ch], memories.fedBack[ch]})
            if (!(std::abs(held) < floor))
                return false;
    return true;
}
