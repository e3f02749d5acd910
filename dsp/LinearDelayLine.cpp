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
    if (delayInt == 0 && delayFrac == 0.0f)
    {
        // No delay passes the input on as it is (a finite blend by a fraction of 0 adds only a zero,
        // which can at most turn -0 into 0), while the line still learns it, for when the delay grows.
        push(channel, input, numSamples);
        if (output != input)
            std::copy(input, input + numSamples, output);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        output[i] = pushAndPop(channel, input[i]);
}

void LinearDelayLine::push(int channel, const float* input, int numSamples) noexcept
{
    // The line is written downwards from the position, wrapping from 0 to the top: in runs that
    // each end at a wrap, so that the stores need no test and vectorise.
    auto& position = positions[static_cast<std::size_t>(channel)];
    float* const data = buffer.data() + static_cast<std::size_t>(channel) * static_cast<std::size_t>(size);
    while (numSamples > 0)
    {
        const int run = std::min(numSamples, position + 1);
        float* const runEnd = data + position;
        for (int i = 0; i < run; ++i)
            runEnd[-i] = input[i];
        input += run;
        numSamples -= run;
        position = position >= run ? position - run : size - 1;
    }
}
