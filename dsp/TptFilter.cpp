#include "TptFilter.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;
}

void TptFilter::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    updateCoefficients();
}

void TptFilter::reset() noexcept
{
    s1.fill(0.0f);
    s2.fill(0.0f);
}

void TptFilter::setCutoffFrequency(float newCutoffHz) noexcept
{
    cutoffHz = newCutoffHz;
    updateCoefficients();
}

void TptFilter::setResonance(float newResonance) noexcept
{
    resonance = newResonance;
    updateCoefficients();
}

TptFilter::Cutoff TptFilter::makeCutoff(float cutoff, double rate) noexcept
{
    return {cutoff, static_cast<float>(std::tan(kPi * cutoff / rate))};
}

void TptFilter::updateCoefficients() noexcept
{
    g = makeCutoff(cutoffHz, sampleRate).gain;
    R2 = static_cast<float>(1.0 / resonance);
    updateDamping();
}

void TptFilter::updateDamping() noexcept
{
    // The mixed float and double steps are those of the JUCE filter this one reproduces.
    h = static_cast<float>(1.0 / (1.0 + R2 * g + g * g));
    gPlusR2 = g + R2;
}
