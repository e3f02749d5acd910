#include "SpaceSection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kButterworthResonance = 0.70710677f;
constexpr float kMinToneHz = 20.0f;
constexpr double kHallDesignRate = 48000.0;
} // namespace

void SpaceSection::prepare(double newSampleRate, int maxBlockSize, int numChannels)
{
    sampleRate = newSampleRate;
    const int channels = std::clamp(numChannels, 1, kMaxChannels);
    const int blockSize = std::max(1, maxBlockSize);

    toneFilter.setType(TptFilter::Type::lowpass);
    toneFilter.setResonance(kButterworthResonance);
    toneFilter.prepare(sampleRate);
    preDelayLine.prepare(channels, maxPreDelaySamples(sampleRate));

    reverb.setSize(channels, blockSize);
    for (auto* work : {&inLeft, &inRight, &outLeft, &outRight})
        work->assign(static_cast<size_t>(blockSize) + 2, 0.0f);

    reset();
}

void SpaceSection::reset() noexcept
{
    silence();
    leftoverCount = 0;
    pendingCount = 1;
    lastSpaceMode = -1;
    lastDamp = -1.0f;
}

void SpaceSection::silence() noexcept
{
    preDelayLine.reset();
    toneFilter.reset();
    hall.clear();
    leftover.fill(0.0f);
    pending.fill(0.0f);
}

void SpaceSection::rest(int numSamples) noexcept
{
    // The hall works on pairs counted from the stream's start: after an odd number of samples one
    // input waits for its partner, after an even number one output waits for its host position.
    leftoverCount = (leftoverCount + numSamples) % 2;
    pendingCount = 1 - leftoverCount;
}

int SpaceSection::memorySamples(double rate) noexcept
{
    // The hall takes a pair of host samples per step, and holds one more sample across blocks.
    return maxPreDelaySamples(rate) + 2 * tolvverb::ConcertHall::memorySteps() + 1;
}

int SpaceSection::maxPreDelaySamples(double rate) noexcept
{
    return static_cast<int>(std::floor(kMaxPreDelaySeconds * rate)) + 4;
}

float SpaceSection::decayControl(int spaceMode) noexcept
{
    const float t = kTailSeconds[std::clamp(spaceMode, 0, kNumModes - 1)];
    return std::pow((t - 0.2f) / 69.8f, 0.29765007f);
}

double SpaceSection::tailSeconds(int spaceMode, float preDelayMs, double rate) noexcept
{
    const double decay = kMeasuredDecay60dBSeconds[std::clamp(spaceMode, 0, kNumModes - 1)];
    const double rateScale = rate > 0.0 ? kHallDesignRate / rate : 1.0;
    return decay * rateScale + std::max(0.0f, preDelayMs) * 0.001;
}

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
    const auto samples = static_cast<int>(static_cast<double>(preDelayMs) * 0.001 * sampleRate);
    preDelayLine.setDelay(
        static_cast<float>(std::clamp(samples, 0, preDelayLine.getMaximumDelayInSamples())));
    for (int ch = 0; ch < numChannels; ++ch)
        preDelayLine.process(ch, direct[ch], reverb.getWritePointer(ch), numSamples);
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
        const float d = std::clamp(damp * 0.01f, 0.0f, 1.0f);
        hall.setDampGain(1.0f - 0.9f * d);
        hall.setDampFreq(0.9f - 0.6f * d);
        lastDamp = damp;
    }
}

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
            std::copy(produce, produce + numSamples - 1, destination + 1);
        }
        else
        {
            std::copy(produce, produce + numSamples, destination);
        }
    }

    pendingCount = pendingCount - numSamples + produced;
    if (pendingCount == 1)
        for (size_t side = 0; side < 2; ++side)
            pending[side] = outputs[side][produced - 1];

    leftoverCount = total % 2;
    if (leftoverCount == 1)
        for (size_t side = 0; side < 2; ++side)
            leftover[side] = inputs[side][total - 1];
}

void SpaceSection::addToned(const float* const* direct, float* const* output, int numChannels, int numSamples,
                            float toneSetting, float wet) noexcept
{
    // 20 Hz at -100, 400 Hz at 0, 8 kHz at +100.
    const float toneHz = std::pow(400.0f, (toneSetting + 100.0f) / 200.0f) * 20.0f;
    const auto nyquistLimit = static_cast<float>(0.49 * sampleRate);
    toneFilter.setCutoffFrequency(toneHz < kMinToneHz ? kMinToneHz : std::min(nyquistLimit, toneHz));

    const float* reverbChannels[kMaxChannels] = {};
    for (int ch = 0; ch < numChannels; ++ch)
        reverbChannels[ch] = reverb.getReadPointer(ch);

    auto addToDirect = [direct, output, wet](int ch, int i, float toned)
    { output[ch][i] = direct[ch][i] + toned * wet * 0.01f; };
    if (numChannels == 2)
        toneFilter.processFrames<2>(reverbChannels, numSamples, addToDirect);
    else if (numChannels == 1)
        toneFilter.processFrames<1>(reverbChannels, numSamples, addToDirect);
    else
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                addToDirect(ch, i, toneFilter.processSample(ch, reverbChannels[ch][i]));
}
