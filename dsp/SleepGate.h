#pragma once

/**
    Decides when the effect engine may stop computing and when it must compute again.

    The engine may sleep once its input has been silent and everything it gives out has stayed below
    kFloor for longer than its longest memory: by then nothing it holds can still be heard, so what
    it drops is below the floor too. It wakes on the first part of a block with an input sample above
    the floor. Samples count as below the floor when their magnitude is smaller than it.
*/
class SleepGate
{
public:
    /** The level below which a sample counts as silence: -150 dB full scale. */
    static constexpr float kFloor = 3.1622777e-8f;

    /** True when every sample of the channels lies below kFloor. */
    static bool isBelowFloor(const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Sets how many samples in a row must stay below the floor before the engine may sleep, and
        wakes the gate. */
    void prepare(int longestMemorySamples) noexcept;

    /** Awake, with no quiet counted yet. */
    void wake() noexcept;

    /** Asleep at once, whatever was counted. */
    void sleep() noexcept { asleep = true; }

    bool isAsleep() const noexcept { return asleep; }

    /** Counts a computed part of numSamples samples, quiet when its input and what it gave out stayed
        below the floor and the engine may rest at all. True when this part made the quiet last
        longer than the longest memory: the engine should sleep now. */
    bool countQuietPart(bool quiet, int numSamples) noexcept;

private:
    int memorySamples = 0;
    int quietSamples = 0;
    bool asleep = false;
};
