#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The weight of the new path while a switch crossfades from its old setting to its new one: it
    rises in a straight line from 0 to 1 over kSeconds, and rests at 1. A stage runs its old and
    its new path side by side while it fades, so that the switch's step never reaches the output.
*/
class SwitchCrossfade
{
public:
    /** A few milliseconds: long enough that the step between two settings is a blend, short enough
        that a switch still sounds at once. */
    static constexpr double kSeconds = 0.01;

    /** Sets the fade's length for the sample rate and ends any fade. */
    void prepare(double sampleRate) noexcept
    {
        weight.reset(sampleRate, kSeconds);
        stop();
    }

    /** Starts a fade from the old path (weight 0) to the new one. */
    void start() noexcept
    {
        weight.setCurrentAndTargetValue(0.0f);
        weight.setTargetValue(1.0f);
    }

    /** Ends the fade at once: only the new path sounds. */
    void stop() noexcept { weight.setCurrentAndTargetValue(1.0f); }

    bool isFading() const noexcept { return weight.isSmoothing(); }

    /** The new path's weight for the next sample; advances the fade by one sample. */
    float next() noexcept { return weight.getNextValue(); }

    /** Advances the fade by a number of samples, to the bit as that many calls of next() would. */
    void advance(int numSamples) noexcept
    {
        for (int i = 0; i < numSamples && weight.isSmoothing(); ++i)
            weight.getNextValue();
    }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> weight;
};
