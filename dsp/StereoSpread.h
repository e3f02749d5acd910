#pragma once

#include "EngineSettings.h"
#include "LinearDelayLine.h"
#include "SettingGlide.h"
#include "SwitchCrossfade.h"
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

    /** Clears the high-pass and the delay; the next setting is taken at once. */
    void reset() noexcept;

    /** Clears the high-pass and the delay, but lets a glide or crossfade under way go on. */
    void clearMemories() noexcept;

    /** Moves the settings' glide and crossfade on over numSamples samples as spreading them would,
        without spreading: for a rest, after clearMemories(). */
    void rest(int numSamples, const EngineSettings& settings) noexcept;

    /** Spreads one block of a stereo pair in place. A spread setting of 0.01 % or less leaves the
        pair untouched once the amount has glided out, while the high-pass and the delay go on
        hearing the mid, so that a spread switched on again starts from the signal as it is. */
    void process(float* left, float* right, int numSamples, const EngineSettings& settings) noexcept;

    /** Reads the block's spread setting. */
    void beginBlock(const EngineSettings& settings) noexcept;

    /** Spreads one sample of the pair in place. */
    void spreadFrame(float& left, float& right) noexcept
    {
        if (amountGlide.isGliding())
            setAmount(amountGlide.next());
        const float mid = (left + right) * 0.5f;
        const float side = delayedSide(midHighPass.processSample(0, mid));
        if (!isSilent())
            mix(side, left, right);
    }

    /** The mid high-pass, for a sample loop that runs its steps itself (beside other filters):
        it filters (left + right) * 0.5f, takes the high-pass output and stores its memories back;
        mixChunk() then does the rest of spreadFrame(). */
    const TptFilter& getMidHighPass() const noexcept { return midHighPass; }
    TptFilter& getMidHighPass() noexcept { return midHighPass; }

    /** What spreadFrame() does after the high-pass, for count samples of the pair in place, given
        each sample's high-passed mid. */
    void mixChunk(const float* highPassedMid, float* left, float* right, int count) noexcept
    {
        // Only a moving spread pays for the per-sample glide and crossfade.
        if (amountGlide.isGliding() || delayFade.isFading())
            for (int i = 0; i < count; ++i)
            {
                if (amountGlide.isGliding())
                    setAmount(amountGlide.next());
                mix(delayedSide(highPassedMid[i]), left[i], right[i]);
            }
        else if (isSilent())
            for (int i = 0; i < count; ++i)
                delay.pushAndPop(0, highPassedMid[i]);
        else
            for (int i = 0; i < count; ++i)
                mix(delay.pushAndPop(0, highPassedMid[i]), left[i], right[i]);
    }

private:
    void setAmount(float newAmount) noexcept;
    void followDelay(float newDelaySamples) noexcept;

    /** True while the spread rests at an amount of 0: the pair stays as it is, to the bit. */
    bool isSilent() const noexcept { return amount == 0.0f && !amountGlide.isGliding(); }

    /** The high-passed mid from the delay, crossfaded from the old delay to the new one while a new
        spread's delay fades in: a delay that glided would bend the side's pitch. */
    float delayedSide(float highPassedMid) noexcept
    {
        if (!delayFade.isFading())
            return delay.pushAndPop(0, highPassedMid);
        const float weight = delayFade.next();
        const auto [from, to] = delay.pushAndPopTwo(0, highPassedMid, fadingDelaySamples, delaySamples);
        return from * (1.0f - weight) + to * weight;
    }

    void mix(float side, float& left, float& right) const noexcept
    {
        const float l = left, r = right;
        left = l * keep + amount * side;
        right = r * keep - amount * side;
    }

    TptFilter midHighPass;
    LinearDelayLine delay;
    double sampleRate = 44100.0;
    float amount = 0.0f, keep = 1.0f;
    // A new spread glides the amount sample by sample and crossfades the delay, rather than stepping;
    // a new delay during the crossfade waits for it to end. -1: no delay yet, the first is taken at once.
    SettingGlide amountGlide;
    SwitchCrossfade delayFade;
    float delaySamples = -1.0f, fadingDelaySamples = 0.0f;
};
