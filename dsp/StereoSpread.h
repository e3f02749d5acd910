#pragma once

#include "EngineSettings.h"
#include "LinearDelayLine.h"
#include "TptFilter.h"

/**
    Widens a stereo pair by adding a short-delayed, high-passed copy of its mid signal to the left
    and subtracting it from the right, so the width adds no mono content.
*/
class StereoSpread
{
public:
    /** Creates the spread: a 120 Hz high-pass on the mid signal. */
    StereoSpread();

    /** Sets the sample rate, sizes the delay (allocates) and clears all state. */
    void prepare(double newSampleRate);

    /** Clears the high-pass and the delay. */
    void reset() noexcept;

    /** Spreads one block of a stereo pair in place. A spread setting of 0.01 % or less leaves the
        pair untouched and the spread's state where it is. */
    void process(float* left, float* right, int numSamples, const EngineSettings& settings) noexcept;

private:
    TptFilter midHighPass;
    LinearDelayLine delay;
    double sampleRate = 44100.0;
};
