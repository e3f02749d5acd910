#pragma once

#include "ChannelPair.h"
#include "VectorPath.h"

/**
    Analog console channel colouring: a shelving feed filter, two table-driven soft saturators and two
    nearly flat inverting output filters, all in double precision.

    The engine is fixed (no user controls); only the filter coefficients follow the sample rate. One
    object serves a stereo pair and keeps separate filter memories for its first and second channel.
    A tiny offset that alternates sign every sample frame rides on the output so that the recursive
    filters never fall into denormal range during silence.
*/
class VConsoleEngine
{
public:
    /** Creates an engine whose filters are identities until prepare() is called. */
    VConsoleEngine() = default;

    /** Sets the gains, computes the filter coefficients for the sample rate and clears all memories. */
    void prepare(double sampleRate);

    /** Clears every filter memory and restarts the anti-denormal offset, as prepare() leaves them;
        the coefficients stay. Allocates nothing. */
    void clear() noexcept;

    /** Processes one sample of one channel and returns the result.

        Call it with firstChannel = true for channel 0 and then with false for channel 1 of the same
        sample frame: the first-channel call also flips the sign of the anti-denormal offset, which
        must change exactly once per frame. On a mono bus, run the second channel on a copy of the
        first and discard its result so that both memories advance together.
    */
    double one(double x, bool firstChannel) noexcept;

    /** Processes a block in place, giving exactly what one() would give called per sample frame for
        channel 0 and then channel 1 (with the samples widened to double and the results rounded back
        to float), but faster, since the two channels run side by side.

        Pass nullptr as channel1 for a mono bus: the second channel's memories then run on a copy of
        channel 0 and that result is discarded.
    */
    void processBlock(float* channel0, float* channel1, int numSamples) noexcept;

private:
    static constexpr int kLanes = 2;
    using Pair = double[kLanes];

    /** A biquad in direct form I, its coefficients divided by the output divisor once, with one memory
        per channel (a lane each). */
    struct Biquad
    {
        double a1 = 0.0, a2 = 0.0;           ///< feedback, divided by a0
        double b0 = 1.0, b1 = 0.0, b2 = 0.0; ///< feed-forward, divided by a0
        ChannelPair::Vector x1 = {}, x2 = {};
        ChannelPair::Vector y1 = {}, y2 = {};

        double tick(double x, int lane) noexcept;
        ChannelPair::Vector tick(ChannelPair::Vector x) noexcept;

        /** The output for input x after inputs x1, x2 and outputs y1, y2, of one lane or of both.
            The last output's term comes last and alone, so that each output waits on the one before
            for a multiply and a subtract only; the other terms are computed ahead of it. */
        template <typename Value>
        Value output(Value x, Value lastX1, Value lastX2, Value lastY1, Value lastY2) const noexcept
        {
            return ((b0 * x + b1 * lastX1 + b2 * lastX2) - a2 * lastY2) - a1 * lastY1;
        }
        void setCoefficients(const double (&coefficients)[6]) noexcept;
        void clear() noexcept;
    };

    struct Filters
    {
        Biquad feed, output1, output2;
    };

    static constexpr int kChunk = 64;

    double saturate(double x, double fed) const noexcept;

    /** Replaces each fed[i] by saturate(x[i], fed[i]), on the path's kernel (AVX-512 runs AVX2's). */
    void saturateValues(VectorPath::Kind path, const double* x, double* fed, int values) const noexcept;

    void saturateBaseline(const double* x, double* fed, int values) const noexcept;
#if ONDREL_X86_KERNELS
    /** Saturates the values in whole vectors and returns how many it did; the caller finishes the
        rest on the baseline, outside the AVX function, so that the vector registers' upper halves
        are cleared on the way out and not carried into a tail call. */
    ONDREL_TARGET_AVX2 int saturateAvx2(const double* x, double* fed, int values) const noexcept;
#endif

    double drive = 1.5;
    double makeup = 1.0;
    double antiDenormal = 1.0e-15;
    Filters filters;
};
