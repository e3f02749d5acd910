#pragma once

#include <vector>

/**
    Delays up to kMaxChannels channels by a whole number of samples, in place.

    The line holds exactly the delayed samples, so passing a block through it is one exchange of the
    block with the line's oldest contents: no sample is computed, and every sample comes out as it
    went in.
*/
class FixedDelay
{
public:
    static constexpr int kMaxChannels = 2;

    /** Sets the delay and the number of channels (at most kMaxChannels), and fills the line with
        silence. Allocates: call it outside the audio callback. */
    void prepare(int numChannels, int delaySamples);

    /** Fills the line with silence. */
    void reset() noexcept;

    /** Delays numSamples samples of each of the first numChannels channels (at most the prepared
        count) in place. */
    void process(float* const* channels, int numChannels, int numSamples) noexcept;

private:
    std::vector<float> line; // the delay's samples of each channel, one after the other
    int delay = 0;
    int numPrepared = 0;
    int position = 0; // where the oldest sample of each channel's line sits
};
