#include "FixedDelay.h"

#include <algorithm>

void FixedDelay::prepare(int numChannels, int delaySamples)
{
    numPrepared = std::clamp(numChannels, 0, kMaxChannels);
    delay = std::max(0, delaySamples);
    line.assign(static_cast<size_t>(numPrepared) * static_cast<size_t>(delay), 0.0f);
    reset();
}

void FixedDelay::reset() noexcept
{
    std::fill(line.begin(), line.end(), 0.0f);
    position = 0;
}

void FixedDelay::process(float* const* channels, int numChannels, int numSamples) noexcept
{
    if (delay == 0)
        return;

    const int count = std::min(numChannels, numPrepared);
    for (int done = 0; done < numSamples;)
    {
        // Up to the end of the line, each sample takes the place of the one that went in `delay`
        // samples earlier and comes out instead.
        const int length = std::min(numSamples - done, delay - position);
        for (int ch = 0; ch < count; ++ch)
        {
            float* const oldest =
                line.data() + static_cast<size_t>(ch) * static_cast<size_t>(delay) + position;
            std::swap_ranges(channels[ch] + done, channels[ch] + done + length, oldest);
        }
        done += length;
        position = (position + length) % delay;
    }
}
