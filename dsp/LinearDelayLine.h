#pragma once

#include <array>
#include <utility>
#include <vector>

/**
    A multi-channel delay line with linear interpolation that gives the same samples as
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> used as push then pop:
    a delay of D samples returns the input of D pushes ago, a fractional part is interpolated towards
    the older sample.

    It differs in cost only: wrapping is a compare instead of an integer division, and memory is sized
    once in prepare().
*/
class LinearDelayLine
{
public:
    static constexpr int kMaxChannels = 8;

    /** Makes room for delays of up to maxDelaySamples on up to kMaxChannels channels and clears the
        line. Allocates: call it outside the audio callback. */
    void prepare(int numChannels, int maxDelaySamples);

    /** Clears the contents and the positions of every channel. */
    void reset() noexcept;

    /** Sets the delay in samples, limited to 0..getMaximumDelayInSamples(). */
    void setDelay(float delayInSamples) noexcept;

    /** The longest delay the line holds. */
    int getMaximumDelayInSamples() const noexcept { return size - 1; }

    /** Pushes one sample into a channel (below the prepared count) and returns the delayed sample. */
    float pushAndPop(int channel, float input) noexcept
    {
        auto& position = positions[static_cast<std::size_t>(channel)];
        float* const data =
            buffer.data() + static_cast<std::size_t>(channel) * static_cast<std::size_t>(size);
        data[position] = input;

        int older = position + delayInt + 1;
        int newer = older - 1;
        if (older >= size)
        {
            older -= size;
            newer = newer >= size ? newer - size : newer;
        }
        const float value1 = data[newer];
        const float value2 = data[older];

        position = position == 0 ? size - 1 : position - 1;
        return value1 + delayFrac * (value2 - value1);
    }

    /** Pushes one sample into a channel and returns what delays of `first` and `second` samples
        (each 0..getMaximumDelayInSamples(), a fraction interpolated as pushAndPop() does) give: the
        two taps of a crossfade from one delay to another. The delay set with setDelay() is not used. */
    std::pair<float, float> pushAndPopTwo(int channel, float input, float first, float second) noexcept
    {
        auto& position = positions[static_cast<std::size_t>(channel)];
        float* const data =
            buffer.data() + static_cast<std::size_t>(channel) * static_cast<std::size_t>(size);
        data[position] = input;
        const auto tap = [&](float delay)
        {
            const auto whole = static_cast<int>(delay);
            const float fraction = delay - static_cast<float>(whole);
            const int newer = position + whole < size ? position + whole : position + whole - size;
            const int older = newer + 1 < size ? newer + 1 : 0;
            return data[newer] + fraction * (data[older] - data[newer]);
        };
        const std::pair<float, float> taps{tap(first), tap(second)};
        position = position == 0 ? size - 1 : position - 1;
        return taps;
    }

    /** Runs a block of one channel (below the prepared count) through the line; input and output may
        be the same. */
    void process(int channel, const float* input, float* output, int numSamples) noexcept;

private:
    /** Pushes a block of one channel into the line without reading it back. */
    void push(int channel, const float* input, int numSamples) noexcept;

    std::vector<float> buffer;
    std::array<int, kMaxChannels> positions{};
    int size = 4;
    int delayInt = 0;
    float delayFrac = 0.0f;
};
