#pragma once

#include "ChannelPair.h"
#include "VectorPath.h"

/**
    A stereo program equaliser modelled on a passive tube design, in double precision: a low-frequency
    boost and attenuation pair, a high-frequency boost bell and attenuation shelf, a fixed top-end
    low-pass, a 2 Hz DC blocker and a mild asymmetric soft clip, with 2x oversampling around the
    high-frequency and nonlinear parts.

    prepare() installs the plug-in's fixed voicing (a warmer, darker tone); setSettings() can replace
    it afterwards. Coefficients are rebuilt lazily at the start of the next block.
*/
class DravinP1AProcessor
{
public:
    /** The front-panel controls. Amounts run 0..1; selectors are clamped to their tables. */
    struct Settings
    {
        double lfBoost = 0.0;    ///< low-frequency boost amount
        double lfAtten = 0.0;    ///< low-frequency attenuation amount
        double hfBoost = 0.0;    ///< high-frequency bell boost amount
        double hfAtten = 0.0;    ///< high-frequency shelf attenuation amount
        double outputTrim = 0.0; ///< output level, 0.5 = unity, +-12 dB at the ends
        int lfFreqIndex = 0;     ///< 0..3: low-frequency boost and attenuation corners
        int hfFreqIndex = 0;     ///< 0..6: high-frequency bell centre
        int haFreqIndex = 0;     ///< 0..2: high-frequency shelf corner (2, 4 or 7 kHz)
    };

    /** The plug-in's fixed voicing: about +7 dB deep bass, +3.4 dB at 100 Hz, -4 dB at 4 kHz and
        -8 dB at 20 kHz. */
    static constexpr Settings kPluginVoicing{0.5, 0.0, 0.0, 0.4000000059604645, 0.5, 0, 0, 1};

    /** Creates an unprepared processor (44.1 kHz, all controls at 0). */
    DravinP1AProcessor() = default;

    /** Stores the sample rate, clears all filter states and delay lines and installs kPluginVoicing;
        the coefficients are rebuilt at the next block. */
    void prepare(double sampleRate);

    /** Clears all filter states and delay lines; coefficients and settings stay. */
    void reset() noexcept;

    /** Replaces the controls; the coefficients are rebuilt at the next block. */
    void setSettings(const Settings& newSettings) noexcept;

    /** Returns the current controls. */
    const Settings& getSettings() const noexcept { return settings; }

    /** Processes both channels in place. A pending coefficient rebuild happens even for an empty
        block. On a mono bus, pass a copy of the channel as `right`. */
    void processBlock(double* left, double* right, int numSamples) noexcept;

    /** Processes single-precision channels in place, giving exactly what the double version gives
        on the widened samples, rounded back to float. Pass nullptr as `right` on a mono bus: the right
        channel then hears the left one and its result is discarded. */
    void processBlock(float* left, float* right, int numSamples) noexcept;

private:
    // Both channels share every coefficient, so each value below is a pair: [0] left, [1] right.
    // Working on pairs lets the compiler run the two channels side by side in one vector register.
    static constexpr int kLanes = 2;
    using Pair = double[kLanes];

    /** A trapezoidal state-variable filter section with an output mix of input, band and low-pass,
        running both channels. tickTwice() advances two samples in one step of the section's state-
        space form, for the sections at twice the host rate: a pair of samples then waits on one
        multiply and two adds instead of twice the trapezoidal update's five dependent steps. */
    struct Svf
    {
        // One sample, on 2 bp and 2 lp: the trapezoidal update's coefficients doubled, and its output
        // mix of band and low-pass halved.
        double twoA1 = 0.0, twoA2 = 0.0, twoA3 = 0.0, m0 = 0.0, halfM1 = 0.0, halfM2 = 0.0;
        // Two samples at once, on the memories s and the inputs x1, x2: s' = P s + Q1 x1 + Q2 x2,
        // y1 = C s + D x1, y2 = R s + E x1 + D x2.
        double p11 = 1.0, p12 = 0.0, p21 = 0.0, p22 = 1.0;
        double q11 = 0.0, q12 = 0.0, q21 = 0.0, q22 = 0.0;
        double c1 = 0.0, c2 = 0.0, r1 = 0.0, r2 = 0.0, e = 0.0, d = 0.0;
        ChannelPair::Vector ic1eq = {}, ic2eq = {};

        void setup(double g, double k, double mix0, double mix1, double mix2) noexcept;
        void tick(const Pair& x, Pair& y) noexcept;
        void tickTwice(const Pair& x1, const Pair& x2, Pair& y1, Pair& y2) noexcept;
        void clear() noexcept;
    };

    // Samples processed per pass of the staged pipeline, and the history each stage looks back on
    // (the longest half-band reaches 63 samples back).
    static constexpr int kChunk = 64;
    static constexpr int kPast = 64;

    /** Recent pairs of one signal followed by the current chunk, so that every filter tap is a plain
        array read. */
    struct History
    {
        Pair data[kPast + kChunk] = {};
        Pair* now() noexcept { return data + kPast; }
        void carry(int chunkLength) noexcept;
        void clear() noexcept;
    };

    /** The host-rate low-frequency section, then the bell and the anti-alias low-pass at 2x. */
    struct InputFilters
    {
        Svf lfBoostLowPass, lfAttenLowPass, hfBoostBell, antiAlias;
        double boostGain = 0.0, attenGain = 0.0;

        /** Produces the 2x pair (first, second) for each host sample, on the path's kernel. */
        template <typename Sample>
        void run(VectorPath::Kind path, const Sample* left, const Sample* right, Pair* first, Pair* second,
                 int count) noexcept;

        /** The low-frequency boost and attenuation of one host-rate pair. */
        void lowFrequencyStage(const Pair& x, Pair& shaped) noexcept;

        template <typename Sample>
        void runBaseline(const Sample* left, const Sample* right, Pair* first, Pair* second,
                         int count) noexcept;
#if ONDREL_X86_KERNELS
        template <typename Sample>
        ONDREL_TARGET_AVX2 void runAvx2(const Sample* left, const Sample* right, Pair* first, Pair* second,
                                        int count) noexcept;
#endif
    };

    /** The high-frequency attenuation shelf and the DC blocker, back at the host rate. */
    struct OutputFilters
    {
        Svf hfAttenShelf, dcBlocker;

        void run(const Pair* input, Pair* output, int count) noexcept;
    };

    // The half-band kernels produce their sums in whole blocks of values (samples times channels):
    // `sums` needs room for `count` rounded up to kSumsRoom values and the input must be readable that
    // far; the extra sums are scratch.
    static constexpr int kSumsRoom = 32;

    /** Sums Taps[j] * (x[n - j] + x[n - span + j]) over j for each sample n of a chunk and each
        channel, where span = 2 * Pairs - 1: the symmetric outer taps of a half-band filter. `newest`
        points at x[0]. Each sum is built in tap order, so it equals the sum a shifting delay line
        would give, and every path gives the same sums. */
    template <int Pairs, const double (&Taps)[Pairs]>
    static void sumSymmetricTaps(VectorPath::Kind path, const Pair* newest, Pair* sums, int count) noexcept;
    template <int Pairs, const double (&Taps)[Pairs]>
    static void sumSymmetricTapsBaseline(const double* newest, double* sums, int values) noexcept;
#if ONDREL_X86_KERNELS
    template <int Pairs>
    ONDREL_TARGET_AVX2 static void sumSymmetricTapsAvx2(const double* newest, const double (&taps)[Pairs],
                                                        double* sums, int values) noexcept;
    template <int Pairs>
    ONDREL_TARGET_AVX512 static void sumSymmetricTapsAvx512(const double* newest, const double (&taps)[Pairs],
                                                            double* sums, int values) noexcept;
#endif

    /** output[i] = the soft clip of gain * input[i], on the path's kernel. A gain of 1 clips the
        input as it is. */
    static void clipValues(VectorPath::Kind path, const double* input, double* output, int values,
                           double gain) noexcept;
#if ONDREL_X86_KERNELS
    ONDREL_TARGET_AVX2 static int clipValuesAvx2(const double* input, double* output, int values,
                                                 double gain) noexcept;
#endif

    void rebuildCoeffs() noexcept;
    template <typename Sample>
    void processSamples(Sample* left, Sample* right, int numSamples) noexcept;
    template <typename Sample>
    void processChunk(VectorPath::Kind path, Sample* left, Sample* right, int count) noexcept;
    void decimateHf(VectorPath::Kind path, Pair* decimated, int count) noexcept;
    template <typename Sample>
    void runOversampledClip(VectorPath::Kind path, Sample* left, Sample* right, int count) noexcept;

    Settings settings;
    double sampleRate = 44100.0;
    double outputGain = 1.0;
    bool dirty = true;

    InputFilters inputFilters;
    OutputFilters outputFilters;

    // The 2x-rate pair of the high-frequency stage (first and second of each host sample), that
    // stage's host-rate output, and the interpolated first 2x sample after the soft clip.
    History hfFirst, hfSecond, hfOut, clipped;
};
