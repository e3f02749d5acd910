/*
 * Turns cutoff, resonance and sample rate into the filter's coefficients. Each setter recomputes
 * them at once but leaves the memories s1 and s2 alone, so settings can change while a signal is
 * running.
 */
#include "TptFilter.h"

#include <cmath>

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

float TptFilter::cutoffGain(float cutoff, double rate) noexcept
{
    return static_cast<float>(std::tan(cutoffAngle(cutoff, rate)));
}

void TptFilter::updateCoefficients() noexcept
{
    // g has to be computed first, as both values below depend on it.
    g = cutoffGain(cutoffHz, sampleRate);
    const float R2 = dampingTerm(resonance);
    h = normaliser(g, R2);
    gPlusR2 = g + R2;
}
