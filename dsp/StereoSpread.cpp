/*
 * Turns the spread setting into an amount and a delay time, then runs the per-sample step over the
 * block. beginBlock() aims the amount glide and passes the matching delay to followDelay();
 * spreadFrame() then moves the glide and the crossfade on. prepare() must come first, because the
 * delay's capacity and its time in samples depend on the sample rate.
 */
#include "StereoSpread.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHighPassHz = 120.0f;
constexpr float kButterworthResonance = 0.70710677f;
constexpr double kMaxDelaySeconds = 0.02;
constexpr float kMinSpreadPercent = 0.01f;
} // namespace

StereoSpread::StereoSpread()
{
    midHighPass.setType(TptFilter::Type::highpass);
    midHighPass.setCutoffFrequency(kHighPassHz);
    midHighPass.setResonance(kButterworthResonance);
}

void StereoSpread::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    midHighPass.prepare(sampleRate);
    // At 48 kHz this gives 960 + 4 samples, while the longest delay in use, 8.5 ms, takes 408.
    delay.prepare(1, static_cast<int>(std::floor(kMaxDelaySeconds * sampleRate)) + 4);
    amountGlide.prepare(sampleRate);
    delayFade.prepare(sampleRate);
    reset();
}

void StereoSpread::reset() noexcept
{
    clearMemories();
    amountGlide.restart();
    delayFade.stop();
    delaySamples = -1.0f;
}

void StereoSpread::clearMemories() noexcept
{
    midHighPass.reset();
    delay.reset();
}

void StereoSpread::rest(int numSamples, const EngineSettings& settings) noexcept
{
    beginBlock(settings);
    if (amountGlide.isGliding())
    {
        amountGlide.advance(numSamples);
        setAmount(amountGlide.current());
    }
    delayFade.advance(numSamples);
}

void StereoSpread::beginBlock(const EngineSettings& settings) noexcept
{
    // Switched off, the spread glides to an amount of 0 and then rests there.
    const float spread = settings.wavesSpread;
    amountGlide.follow(spread > kMinSpreadPercent ? std::min(0.5f, spread * 0.01f * 0.5f) : 0.0f);
    // spreadFrame() updates the amount only during a glide, so a settled amount is set here.
    if (!amountGlide.isGliding())
        setAmount(amountGlide.getTarget());

    // An amount of 0.5 delays the mid by 8.5 ms; small amounts approach 2 ms.
    const double target = amountGlide.getTarget();
    followDelay(static_cast<float>((target * 0.013 + 0.002) * sampleRate));
}

void StereoSpread::followDelay(float newDelaySamples) noexcept
{
    // A delay turned away during a fade is not stored; a later beginBlock() offers the then
    // current one.
    if (newDelaySamples == delaySamples || delayFade.isFading())
        return;
    if (delaySamples >= 0.0f)
    {
        fadingDelaySamples = delaySamples;
        delayFade.start();
    }
    delay.setDelay(newDelaySamples);
    delaySamples = newDelaySamples;
}

void StereoSpread::setAmount(float newAmount) noexcept
{
    amount = newAmount;
    // An amount of 0.5 keeps 0.75 of the dry signal, and 0 keeps all of it.
    keep = 1.0f - amount * amount;
}

void StereoSpread::process(float* left, float* right, int numSamples, const EngineSettings& settings) noexcept
{
    beginBlock(settings);
    for (int i = 0; i < numSamples; ++i)
        spreadFrame(left[i], right[i]);
}
