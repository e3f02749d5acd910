#pragma once

/**
    A modulator's phase in [0, 1): moved on by a fixed increment per sample and wrapped at 1, in
    single precision, as the LFOs compute it.

    skip() gives exactly what the same number of single steps gives, bit for bit, at the cost of a
    few steps: so a modulator that is not computed for a while can still arrive where it would be.
*/
class WrappingPhase
{
public:
    /** One sample's step; true when the phase wrapped. */
    static bool step(float& phase, float increment) noexcept
    {
        const float previous = phase;
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return phase < previous;
    }

    /** numSteps steps at once, with the rounding of each; returns how many of them wrapped. */
    static int skip(float& phase, float increment, int numSteps) noexcept;

private:
    static int stepsOnTheSameGrid(float phase, float increment, int numSteps, float& advanced) noexcept;
};
