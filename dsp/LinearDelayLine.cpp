#include "LinearDelayLine.h"

#include <algorithm>
#include <cmath>

void LinearDelayLine::prepare(int numChannels, int maxDelaySamples)
{
    size = std::max(4, maxDelaySamples + 1);
    buffer.assign(static_cast<size_t>(std::clamp(numChannels, 1, kMaxChannels)) * static_cast<size_t>(size),
                  0.0f);
    reset();
}

void LinearDelayLine::reset() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    positions.fill(0);
}

void LinearDelayLine::setDelay(float delayInSamples) noexcept
{
    const float delay = std::clamp(delayInSamples, 0.0f, static_cast<float>(getMaximumDelayInSamples()));
    delayInt = static_cast<int>(std::floor(delay));
    delayFrac = delay - static_cast<float>(delayInt);
}

void LinearDelayLine::process(int channel, const float* input, float* output, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        output[i] = pushAndPop(channel, input[i]);
}
