#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A setting that glides in a straight line to each new value instead of stepping to it.

    Hosts play automation as a new value at each block start; a gain or a blend that jumps there
    puts a corner into the waveform, heard as a click. Gliding over kSeconds turns the steps into
    a ramp. While no value moves, next() returns exactly the value last set, so a still setting
    computes what it did without the glide. The first value after prepare() or restart() is taken
    at once: a fresh start has nothing to glide from.
*/
class SettingGlide
{
public:
    /** Long enough that a full-range step of a gain is a ramp, not a click (measured over a sine
        with the steps at the start of every 512-sample block), short enough to follow a fast lane. */
    static constexpr double kSeconds = 0.02;

    /** Sets the glide's length for the sample rate; the next value set is taken at once. */
    void prepare(double sampleRate, double seconds = kSeconds) noexcept
    {
        smoother.reset(sampleRate, seconds);
        primed = false;
    }

    /** The next value set is taken at once, without a glide. */
    void restart() noexcept { primed = false; }

    /** Glides towards the value from wherever the glide is (at once, the first time). */
    void follow(float value) noexcept
    {
        if (primed)
            smoother.setTargetValue(value);
        else
            smoother.setCurrentAndTargetValue(value);
        primed = true;
    }

    /** True while the value moves. */
    bool isGliding() const noexcept { return smoother.isSmoothing(); }

    /** The value the glide heads for: the one every sample takes once it rests. */
    float getTarget() const noexcept { return smoother.getTargetValue(); }

    /** The value the last sample took. */
    float current() const noexcept { return smoother.getCurrentValue(); }

    /** The value for the next sample; advances the glide by one sample. */
    float next() noexcept { return smoother.getNextValue(); }

    /** Advances the glide by a number of samples sample by sample, to the bit as that many calls of
        next() would: a jump by a multiple of the step rounds differently, and a resonant filter's
        sweep would show that far above its noise. */
    void advance(int numSamples) noexcept
    {
        for (int i = 0; i < numSamples && smoother.isSmoothing(); ++i)
            smoother.getNextValue();
    }

    /** Advances the glide by a number of samples and returns the value it reaches. */
    float skip(int numSamples) noexcept { return smoother.skip(numSamples); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    bool primed = false;
};
