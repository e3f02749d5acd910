#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

/**
    A topology-preserving-transform state-variable filter (low-, band- or high-pass, 12 dB/oct) whose
    arithmetic is that of juce::dsp::StateVariableTPTFilter<float>, operation for operation, so that it
    gives the same samples.

    It differs in cost only: its state for up to kMaxChannels channels lives inside the object (no
    allocation, ever), and its arithmetic is also available as static functions, so that filters
    swept to a common cutoff every sample can share one tangent instead of each computing its own.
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

    /** The three outputs of one step, of a float or of a vector of floats. */
    template <typename Value>
    struct StepOutputs
    {
        Value lowpass, bandpass, highpass;
    };
    using Outputs = StepOutputs<float>;

    /** The values every step takes besides the input and the memories. */
    struct Coefficients
    {
        float g, h, gPlusR2;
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

    /** Sets the resonance (1/sqrt(2) is flat, higher values peak) and recomputes the coefficients. */
    void setResonance(float newResonance) noexcept;

    /** Returns the resonance last set. */
    float getResonance() const noexcept { return resonance; }

    /** The coefficients processSample() steps with, for a caller that runs the steps itself. */
    Coefficients getCoefficients() const noexcept { return {g, h, gPlusR2}; }

    /** One channel's memories (s1, s2), for a caller that runs the steps itself. */
    std::array<float, 2> getMemories(int channel) const noexcept
    {
        return {s1[static_cast<std::size_t>(channel)], s2[static_cast<std::size_t>(channel)]};
    }

    /** Replaces one channel's memories with those getMemories() gave and the caller advanced. */
    void setMemories(int channel, std::array<float, 2> memories) noexcept
    {
        s1[static_cast<std::size_t>(channel)] = memories[0];
        s2[static_cast<std::size_t>(channel)] = memories[1];
    }

    /** Filters one sample of one channel and returns the output of the chosen type. */
    float processSample(int channel, float input) noexcept
    {
        return select(type, step(input, s1[static_cast<std::size_t>(channel)],
                                 s2[static_cast<std::size_t>(channel)], g, h, gPlusR2));
    }

    /** Filters NumChannels channels over numSamples samples, channels inside the sample loop so that
        their recursions overlap, and hands each output to sink(channel, index, output). The state
        and the coefficients are held in locals meanwhile: the sink's stores cannot make the compiler
        keep them in memory.
        Gives exactly what processSample() gives, sample for sample. */
    template <int NumChannels, typename Sink>
    void processFrames(const float* const* input, int numSamples, Sink&& sink) noexcept
    {
        static_assert(NumChannels >= 1 && NumChannels <= kMaxChannels, "channel count out of range");
        float localS1[NumChannels], localS2[NumChannels];
        std::copy_n(s1.begin(), NumChannels, localS1);
        std::copy_n(s2.begin(), NumChannels, localS2);
        const Type chosen = type;
        const float gain = g, normaliser = h, damping = gPlusR2;
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < NumChannels; ++ch)
                sink(ch, i,
                     select(chosen, step(input[ch][i], localS1[ch], localS2[ch], gain, normaliser, damping)));
        std::copy_n(localS1, NumChannels, s1.begin());
        std::copy_n(localS2, NumChannels, s2.begin());
    }

    /** The prewarped gain g = tan(pi * cutoff / sampleRate) of a cutoff, rounded as the filter keeps it. */
    static float cutoffGain(float cutoffHz, double sampleRate) noexcept;

    /** The angle pi * cutoff / sampleRate whose tangent is the prewarped gain. */
    static double cutoffAngle(float cutoffHz, double sampleRate) noexcept
    {
        return kPi * cutoffHz / sampleRate;
    }

    /** The damping term R2 = 1 / resonance, rounded as the filter keeps it. */
    static float dampingTerm(float resonance) noexcept { return static_cast<float>(1.0 / resonance); }

    /** The normalising factor h = 1 / (1 + R2 g + g^2) of a gain and a damping term. */
    static float normaliser(float g, float R2) noexcept
    {
        // The mixed float and double steps are those of the JUCE filter this one reproduces.
        return static_cast<float>(1.0 / (1.0 + R2 * g + g * g));
    }

    /** One step of the filter on one channel's state (s1, s2), given g, h and g + R2. Value is float,
        or a vector of floats whose lanes are filters of their own: each lane computes exactly what
        the float step computes. */
    template <typename Value>
    static StepOutputs<Value> step(Value input, Value& s1, Value& s2, Value g, Value h,
                                   Value gPlusR2) noexcept
    {
        const Value yHP = h * (input - s1 * gPlusR2 - s2);
        const Value yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const Value yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
        return {yLP, yBP, yHP};
    }

private:
    static constexpr double kPi = 3.141592653589793;

    static float select(Type chosen, const Outputs& y) noexcept
    {
        switch (chosen)
        {
        case Type::bandpass:
            return y.bandpass;
        case Type::highpass:
            return y.highpass;
        case Type::lowpass:
        default:
            return y.lowpass;
        }
    }

    void updateCoefficients() noexcept;

    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoffHz = 1000.0f;
    float resonance = 0.70710678f;
    float g = 0.0f, h = 0.0f, gPlusR2 = 0.0f;
    std::array<float, kMaxChannels> s1{}, s2{};
};
