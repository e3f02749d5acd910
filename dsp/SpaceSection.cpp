/*
 * Adds a pre-delayed, hall-reverberated and low-passed copy of the direct signal back onto it. The
 * buffer reverb carries that copy through a block: the pre-delay fills it, the hall overwrites its
 * first two channels, and the final sum filters it while reading the direct signal a second time.
 * prepare() must come first, since the block methods write into memory sized there. rest() moves
 * the pairing counts, the glides and the pre-delay fade on without touching audio, and so must
 * follow the same rules as the block methods.
 */
#include "SpaceSection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kButterworthResonance = 0.70710677f;
constexpr float kMinToneHz = 20.0f;
} // namespace

void SpaceSection::prepare(double newSampleRate, int maxBlockSize, int numChannels)
{
    sampleRate = newSampleRate;
    const int channels = std::clamp(numChannels, 1, kMaxChannels);
    const int blockSize = std::max(1, maxBlockSize);

    hall.setSampleRate(sampleRate);
    toneFilter.setType(TptFilter::Type::lowpass);
    toneFilter.setResonance(kButterworthResonance);
    toneFilter.prepare(sampleRate);
    preDelayLine.prepare(channels, maxPreDelaySamples(sampleRate));

    preDelayFade.prepare(sampleRate);
    wetGlide.prepare(sampleRate);
    toneGlide.prepare(sampleRate);
    wetGains.assign(static_cast<size_t>(blockSize), 0.0f);

    reverb.setSize(channels, blockSize);
    // One sample carried over can precede a full block, so up to blockSize + 1 samples have to
    // fit.
    for (auto* work : {&inLeft, &inRight, &outLeft, &outRight})
        work->assign(static_cast<size_t>(blockSize) + 2, 0.0f);

    reset();
}

void SpaceSection::reset() noexcept
{
    silence();
    leftoverCount = 0;
    // A fresh stream owes one output, the zero that silence() put into pending. It fills the first
    // host position and is the section's one sample of latency.
    pendingCount = 1;
    lastSpaceMode = -1;
    lastDamp = -1.0f;
    // Makes followPreDelay() take the next setting without a fade.
    preDelaySamples = -1;
    preDelayFade.stop();
    wetGlide.restart();
    toneGlide.restart();
}

// Leaves both counts alone: a sample still waiting or owed becomes a zero but keeps its place in
// the stream.
void SpaceSection::silence() noexcept
{
    preDelayLine.reset();
    toneFilter.reset();
    hall.clear();
    leftover.fill(0.0f);
    pending.fill(0.0f);
}

void SpaceSection::rest(int numSamples, const EngineSettings& settings) noexcept
{
    // The hall works on pairs counted from the stream's start: after an odd number of samples one
    // input waits for its partner, after an even number one output waits for its host position.
    leftoverCount = (leftoverCount + numSamples) % 2;
    // Keeps the rule that exactly one of the counts is 1. From leftoverCount 0, resting 3 samples
    // gives leftoverCount 1 and pendingCount 0.
    pendingCount = 1 - leftoverCount;

    // A setting moved during the rest glides on through it, so that a wake finds the glides and the
    // pre-delay's crossfade where processing would have left them.
    followPreDelay(settings.preDelay);
    preDelayFade.advance(numSamples);
    wetGlide.follow(settings.wet);
    wetGlide.advance(numSamples);
    toneGlide.follow(settings.tone);
    toneGlide.advance(numSamples);
}

int SpaceSection::memorySamples(double rate) noexcept
{
    // The hall takes a pair of host samples per step, and holds one more sample across blocks.
    return maxPreDelaySamples(rate) + 2 * tolvverb::ConcertHall::memorySteps(rate) + 1;
}

int SpaceSection::maxPreDelaySamples(double rate) noexcept
{
    return static_cast<int>(std::floor(kMaxPreDelaySeconds * rate)) + 4;
}

// Maps 0.2 s to 0 and 70 s to 1 along a power curve: mode 0 (2 s) gives about 0.337, mode 5 (16 s)
// about 0.643. Table entries must stay above 0.2 s, or pow() would get a negative base and return
// NaN.
float SpaceSection::decayControl(int spaceMode) noexcept
{
    const float t = kTailSeconds[std::clamp(spaceMode, 0, kNumModes - 1)];
    return std::pow((t - 0.2f) / 69.8f, 0.29765007f);
}

// A negative pre-delay counts as none. Mode 1 with 50 ms gives 6.475 + 0.05 = 6.525 s.
double SpaceSection::tailSeconds(int spaceMode, float preDelayMs) noexcept
{
    const double decay = kMeasuredDecay60dBSeconds[std::clamp(spaceMode, 0, kNumModes - 1)];
    return decay + std::max(0.0f, preDelayMs) * 0.001;
}

// The order matters, as each step reads what the one before left in reverb. Output is written only
// in the last step, after direct was copied, so each output channel may be the same memory as its
// direct channel.
void SpaceSection::process(const float* const* direct, float* const* output, int numChannels, int numSamples,
                           const EngineSettings& settings) noexcept
{
    preDelay(direct, numChannels, numSamples, settings.preDelay);
    updateHall(settings.spaceMode, settings.damp);
    runHall(numChannels, numSamples);
    addToned(direct, output, numChannels, numSamples, settings.tone, settings.wet);
}

void SpaceSection::preDelay(const float* const* direct, int numChannels, int numSamples,
                            float preDelayMs) noexcept
{
    followPreDelay(preDelayMs);
    if (preDelayFade.isFading())
        crossfadePreDelay(direct, numChannels, numSamples);
    else
        for (int ch = 0; ch < numChannels; ++ch)
            preDelayLine.process(ch, direct[ch], reverb.getWritePointer(ch), numSamples);
}

void SpaceSection::followPreDelay(float preDelayMs) noexcept
{
    // Cuts to whole samples: 12.5 ms at 44.1 kHz is 551.25, so 551.
    const auto samples = std::clamp(static_cast<int>(static_cast<double>(preDelayMs) * 0.001 * sampleRate), 0,
                                    preDelayLine.getMaximumDelayInSamples());
    // A change during a fade is not stored. The comparison simply succeeds again on the first call
    // after the fade, with whatever the setting is by then, so values in between are skipped.
    if (samples != preDelaySamples && !preDelayFade.isFading())
    {
        if (preDelaySamples >= 0)
        {
            fadingPreDelaySamples = preDelaySamples;
            preDelayFade.start();
        }
        preDelaySamples = samples;
        preDelayLine.setDelay(static_cast<float>(samples));
    }
}

void SpaceSection::crossfadePreDelay(const float* const* direct, int numChannels, int numSamples) noexcept
{
    // A jump of the tap would cut the delayed signal at one point and resume it at another.
    for (int i = 0; i < numSamples; ++i)
    {
        // Drawn once per frame, outside the channel loop, so all channels share one weight and the
        // fade's length does not depend on their number.
        const float weight = preDelayFade.next();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto [from, to] =
                preDelayLine.pushAndPopTwo(ch, direct[ch][i], static_cast<float>(fadingPreDelaySamples),
                                           static_cast<float>(preDelaySamples));
            reverb.getWritePointer(ch)[i] = from * (1.0f - weight) + to * weight;
        }
    }
}

void SpaceSection::updateHall(int spaceMode, float damp) noexcept
{
    // Only changes touch the hall, so its tail rings on through them.
    if (spaceMode != lastSpaceMode)
    {
        hall.setDecay(decayControl(spaceMode));
        lastSpaceMode = spaceMode;
    }
    if (damp != lastDamp)
    {
        // Damping of 0 gives gain 1 and frequency 0.9, 50 gives 0.55 and 0.6, 100 gives 0.1 and
        // 0.3.
        const float d = std::clamp(damp * 0.01f, 0.0f, 1.0f);
        hall.setDampGain(1.0f - 0.9f * d);
        hall.setDampFreq(0.9f - 0.6f * d);
        lastDamp = damp;
    }
}

// Needs at least one sample. Example from a fresh start: 5 samples make 2 frames, so the pending
// zero and 4 outputs fill the block and one input is left over. A next block of 3 joins it to make
// 2 frames again; 3 outputs fill the block and the fourth becomes pending.
void SpaceSection::runHall(int numChannels, int numSamples) noexcept
{
    const float* const sources[2] = {reverb.getReadPointer(0),
                                     reverb.getReadPointer(numChannels > 1 ? 1 : 0)};
    float* const inputs[2] = {inLeft.data(), inRight.data()};
    float* const outputs[2] = {outLeft.data(), outRight.data()};

    for (size_t side = 0; side < 2; ++side)
    {
        if (leftoverCount == 1)
            inputs[side][0] = leftover[side];
        // The hall reads these copies, so its results can later overwrite reverb, which the
        // sources point into.
        std::copy(sources[side], sources[side] + numSamples, inputs[side] + leftoverCount);
    }

    const int total = leftoverCount + numSamples;
    const int frames = total / 2;
    hall.processPairs(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), frames);
    const int produced = 2 * frames;

    for (int side = 0; side < std::min(numChannels, 2); ++side)
    {
        float* const destination = reverb.getWritePointer(side);
        const float* const produce = outputs[side];
        if (pendingCount == 1)
        {
            destination[0] = pending[static_cast<size_t>(side)];
            // Here no input was left over, so the frames yield numSamples outputs for an even
            // block and one fewer for an odd one; numSamples - 1 are enough either way.
            std::copy(produce, produce + numSamples - 1, destination + 1);
        }
        else
        {
            std::copy(produce, produce + numSamples, destination);
        }
    }

    // Outputs owed before, less those given out, plus those made: 1 - 5 + 4 = 0. The result stays
    // 0 or 1, and 1 implies that produced is at least 2, so the index below is valid.
    pendingCount = pendingCount - numSamples + produced;
    if (pendingCount == 1)
        for (size_t side = 0; side < 2; ++side)
            pending[side] = outputs[side][produced - 1];

    leftoverCount = total % 2;
    if (leftoverCount == 1)
        for (size_t side = 0; side < 2; ++side)
            leftover[side] = inputs[side][total - 1];
}

// Picks the cheapest loop that is still exact: per-sample cutoff while the tone glides, per-sample
// wet gain while only the wet setting glides, constants otherwise.
void SpaceSection::addToned(const float* const* direct, float* const* output, int numChannels, int numSamples,
                            float toneSetting, float wet) noexcept
{
    wetGlide.follow(wet);
    toneGlide.follow(toneSetting);
    if (toneGlide.isGliding())
    {
        addTonedGliding(direct, output, numChannels, numSamples);
        return;
    }

    setTone(toneGlide.getTarget());
    if (!wetGlide.isGliding())
    {
        addTonedWith(direct, output, numChannels, numSamples, [wet](int) { return wet; });
        return;
    }
    // Each next() moves the glide on, so the values are drawn once per sample here and then read
    // by every channel.
    for (int i = 0; i < numSamples; ++i)
        wetGains[static_cast<size_t>(i)] = wetGlide.next();
    addTonedWith(direct, output, numChannels, numSamples,
                 [this](int i) { return wetGains[static_cast<size_t>(i)]; });
}

void SpaceSection::setTone(float toneSetting) noexcept
{
    // 20 Hz at -100, 400 Hz at 0, 8 kHz at +100.
    const float toneHz = std::pow(400.0f, (toneSetting + 100.0f) / 200.0f) * 20.0f;
    // Holds the cutoff below half the sample rate. With settings up to +100 this takes effect only
    // at rates under about 16.3 kHz, where 0.49 times the rate falls below 8 kHz.
    const auto nyquistLimit = static_cast<float>(0.49 * sampleRate);
    toneFilter.setCutoffFrequency(toneHz < kMinToneHz ? kMinToneHz : std::min(nyquistLimit, toneHz));
}

void SpaceSection::addTonedGliding(const float* const* direct, float* const* output, int numChannels,
                                   int numSamples) noexcept
{
    // The tone setting is an octave scale, so its glide moves the cutoff evenly in octaves; a step of
    // the cutoff would make the filter's output jump.
    for (int i = 0; i < numSamples; ++i)
    {
        // One step per frame, before any channel is filtered, so that all channels use the same
        // cutoff.
        setTone(toneGlide.next());
        const float wet = wetGlide.next();
        for (int ch = 0; ch < numChannels; ++ch)
            output[ch][i] =
                direct[ch][i] + toneFilter.processSample(ch, reverb.getReadPointer(ch)[i]) * wet * 0.01f;
    }
}

// wetAt(i) returns the wet setting in percent for sample i, and must give the same answer for each
// channel that asks. Mono and stereo take loops with the channel count fixed at compile time;
// other counts use the plain loop with the same sum.
template <typename WetAt>
void SpaceSection::addTonedWith(const float* const* direct, float* const* output, int numChannels,
                                int numSamples, WetAt wetAt) noexcept
{
    const float* reverbChannels[kMaxChannels] = {};
    for (int ch = 0; ch < numChannels; ++ch)
        reverbChannels[ch] = reverb.getReadPointer(ch);

    auto addToDirect = [direct, output, wetAt](int ch, int i, float toned)
    { output[ch][i] = direct[ch][i] + toned * wetAt(i) * 0.01f; };
    if (numChannels == 2)
        toneFilter.processFrames<2>(reverbChannels, numSamples, addToDirect);
    else if (numChannels == 1)
        toneFilter.processFrames<1>(reverbChannels, numSamples, addToDirect);
    else
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                addToDirect(ch, i, toneFilter.processSample(ch, reverbChannels[ch][i]));
}
