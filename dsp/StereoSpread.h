#pragma once

#include "EngineSettings.h"
#include "LinearDelayLine.h"
#include "SettingGlide.h"
#include "TptFilter.h"

/**
    Widens a stereo pair by adding a short-delayed, high-passed copy of its mid signal to the left
    and subtracting it from the right, so the width adds no mono content.

    Besides process(), which works on whole blocks, it offers its per-sample step for a sample loop
    shared with other stages: beginBlock() once per block, then spreadFrame() for each sample.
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

    /** Reads the block's spread setting; false when it is 0.01 % or less and the block must be left
        alone (spreadFrame() not called). */
    bool beginBlock(const EngineSettings& settings) noexcept;

    /** Spreads one sample of the pair in place. */
    void spreadFrame(float& left, float& right) noexcept
    {
        if (amountGlide.isGliding())
            setAmount(amountGlide.next());
        const float mid = (left + right) * 0.5f;
        mixFrame(midHighPass.processSample(0, mid), left, right);
    }

    /** The mid high-pass, for a sample loop that runs its steps itself (beside other filters):
        it filters (left + right) * 0.5f, takes the high-pass output and, when the block spreads,
        stores its memories back; mixChunk() then does the rest of spreadFrame(). */
    const TptFilter& getMidHighPass() const noexcept { return midHighPass; }
    TptFilter& getMidHighPass() noexcept { return midHighPass; }

    /** What spreadFrame() does after the high-pass, for count samples of the pair in place, given
        each sample's high-passed mid. */
    void mixChunk(const float* highPassedMid, float* left, float* right, int count) noexcept
    {
        if (amountGlide.isGliding())
            for (int i = 0; i < count; ++i)
            {
                setAmount(amountGlide.next());
                mixFrame(highPassedMid[i], left[i], right[i]);
            }
        else
            for (int i = 0; i < count; ++i)
                mixFrame(highPassedMid[i], left[i], right[i]);
    }

private:
    void setAmount(float newAmount) noexcept;

    void mixFrame(float highPassedMid, float& left, float& right) noexcept
    {
        const float side = delay.pushAndPop(0, highPassedMid);
        const float l = left, r = right;
        left = l * keep + amount * side;
        right = r * keep - amount * side;
    }

    TptFilter midHighPass;
    LinearDelayLine delay;
    double sampleRate = 44100.0;
    float amount = 0.0f, keep = 1.0f;
    // A new spread glides the amount and with it the delay, sample by sample, rather than stepping.
    SettingGlide amountGlide;
};
