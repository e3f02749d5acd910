#pragma once

#include <array>
#include <cstddef>

/**
    A topology-preserving-transform state-variable filter (low-, band- or high-pass, 12 dB/oct) whose
    arithmetic is that of juce::dsp::StateVariableTPTFilter<float>, operation for operation, so that it
    gives the same samples.

    Two things set it apart: its state for up to kMaxChannels channels lives inside the object (no
    allocation, ever), and its cutoff can be set from a gain computed once by makeCutoff(), so that
    several filters swept to the same cutoff every sample share one tangent instead of each
    computing its own.
*/
class TptFilter
{
public:
    static constexpr int kMaxChannels = 8;

    enum class Type
    {
        lowpass,
        bandpass,
        highpass
    };

    /** Creates a low-pass at 1 kHz with resonance 1/sqrt(2) for 44.1 kHz. */
    TptFilter() noexcept { updateCoefficients(); }

    /** Sets the sample rate, recomputes the coefficients for it and clears the state. */
    void prepare(double newSampleRate) noexcept;

    /** Clears the state of every channel. */
    void reset() noexcept;

    /** Chooses which output processSample() returns. */
    void setType(Type newType) noexcept { type = newType; }

    /** Sets the cutoff in Hz (below half the sample rate) and recomputes the coefficients. */
    void setCutoffFrequency(float newCutoffHz) noexcept;

    /** A cutoff together with its prewarped gain tan(pi * cutoff / sampleRate), computed once and
        handed to every filter of the same sample rate that takes this cutoff. */
    struct Cutoff
    {
        float hz;
        float gain;
    };

    /** Computes a cutoff's prewarped gain for the given sample rate, rounded as the filter stores it. */
    static Cutoff makeCutoff(float cutoffHz, double sampleRate) noexcept;

    /** Sets a cutoff made by makeCutoff() for this filter's sample rate; only the damping term is
        recomputed. */
    void setCutoff(const Cutoff& cutoff) noexcept
    {
        cutoffHz = cutoff.hz;
        g = cutoff.gain;
        updateDamping();
    }

    /** Sets the resonance (1/sqrt(2) is flat, higher values peak) and recomputes the coefficients. */
    void setResonance(float newResonance) noexcept;

    /** Returns the resonance last set. */
    float getResonance() const noexcept { return resonance; }

    /** Filters one sample of one channel and returns the output of the chosen type. */
    float processSample(int channel, float input) noexcept
    {
        auto& ls1 = s1[static_cast<std::size_t>(channel)];
        auto& ls2 = s2[static_cast<std::size_t>(channel)];

        const float yHP = h * (input - ls1 * gPlusR2 - ls2);
        const float yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const float yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        switch (type)
        {
        case Type::bandpass:
            return yBP;
        case Type::highpass:
            return yHP;
        case Type::lowpass:
        default:
            return yLP;
        }
    }

private:
    void updateCoefficients() noexcept;
    void updateDamping() noexcept;

    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoffHz = 1000.0f;
    float resonance = 0.70710678f;
    float g = 0.0f, R2 = 0.0f, h = 0.0f, gPlusR2 = 0.0f;
    std::array<float, kMaxChannels> s1{}, s2{};
};
