#include "DravinP1AProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr double kPi = 3.141592653589793;

constexpr double kLFFreqA[4] = {420.0, 900.0, 1750.0, 2750.0};
constexpr double kLFFreqB[4] = {1450.0, 2600.0, 6075.0, 10000.0};
constexpr int kHFFreqHz[7] = {2963, 3995, 5012, 7994, 10032, 12061, 2963};
constexpr double kHAFreqHz[3] = {2000.0, 4000.0, 7000.0};

// Outer taps (outermost first) of a 127-tap half-band: the odd taps are zero and the centre is 0.5.
constexpr double kWing[32] = {-5e-06,    1.2e-05,   -2.5e-05,  4.5e-05,   -7.5e-05,  0.000118,  -0.00018,
                              0.000264,  -0.000377, 0.000524,  -0.000713, 0.000954,  -0.001255, 0.001627,
                              -0.002082, 0.002635,  -0.003301, 0.004099,  -0.005051, 0.006187,  -0.007542,
                              0.009163,  -0.011119, 0.013505,  -0.01647,  0.020254,  -0.025272, 0.032309,
                              -0.043056, 0.061915,  -0.105047, 0.317956};

// Outer taps of the 63-tap half-band that brings the high-frequency stage back to the host rate.
constexpr double kDecimatorTaps[16] = {-1.6e-05,  6.7e-05,  -0.000189, 0.000438, -0.000891, 0.001653,
                                       -0.002862, 0.00469,  -0.007364, 0.011189, -0.016631, 0.0245,
                                       -0.036479, 0.056928, -0.101933, 0.316897};

// Values (samples times channels) whose sums are built together, kept in registers across all taps.
constexpr int kSumBlock = 8;

template <std::size_t... I>
inline void accumulateBlock(double (&sums)[sizeof...(I)], double tap, const double* recent, const double* old,
                            std::index_sequence<I...>) noexcept
{
    ((sums[I] += tap * (recent[I] + old[I])), ...);
}

/** Sums taps[j] * (x[n - j] + x[n - span + j]) over j for each sample n of a chunk and each channel,
    where span = 2 * Pairs - 1: the symmetric outer taps of a half-band filter. `newest` points at
    x[0] of interleaved channel pairs and `sums` receives interleaved pairs. Each sum is built in tap
    order, so it equals the sum a shifting delay line would give.

    The sums are produced in whole blocks of kSumBlock values: `sums` needs room for `count` rounded
    up to a whole block, and the input must be readable that far; the extra sums are scratch. */
template <int Pairs, int Lanes>
void sumSymmetricTaps(const double* newest, const double (&taps)[Pairs], double* sums, int count) noexcept
{
    constexpr int span = 2 * Pairs - 1;
    for (int start = 0; start < count * Lanes; start += kSumBlock)
    {
        double block[kSumBlock] = {};
        for (int j = 0; j < Pairs; ++j)
            accumulateBlock(block, taps[j], newest + start - Lanes * j, newest + start - Lanes * (span - j),
                            std::make_index_sequence<kSumBlock>());
        std::copy(block, block + kSumBlock, sums + start);
    }
}

/** Leaves positive values alone and compresses negative ones gently: -2 becomes about -1.961. */
double asymmetricClip(double u) noexcept
{
    return u <= 0.0 ? u / (1.0 + 0.01 * std::fabs(u)) : u;
}

/** The prewarped gain of a section whose corner sits at `angle` = pi * corner / rate. A corner at or
    beyond the Nyquist frequency of the section's rate would wrap tan() into a negative or huge gain
    and make the filter blow up (the anti-alias low-pass does so at host rates up to 30 kHz), so the
    corner is held just below Nyquist instead. */
double prewarp(double angle) noexcept
{
    constexpr double kHighestAngle = kPi * 0.49;
    return std::tan(std::min(angle, kHighestAngle));
}
} // namespace

void DravinP1AProcessor::Svf::setup(double g, double k, double mix0, double mix1, double mix2) noexcept
{
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    m0 = mix0;
    m1 = mix1;
    m2 = mix2;
}

inline void DravinP1AProcessor::Svf::tick(const Pair& x, Pair& y) noexcept
{
    for (int c = 0; c < kLanes; ++c)
    {
        const double d = x[c] - ic2eq[c];
        const double bp = a1 * ic1eq[c] + a2 * d;
        const double lp = ic2eq[c] + a2 * ic1eq[c] + a3 * d;
        ic1eq[c] = 2.0 * bp - ic1eq[c];
        ic2eq[c] = 2.0 * lp - ic2eq[c];
        y[c] = m0 * x[c] + m1 * bp + m2 * lp;
    }
}

void DravinP1AProcessor::Svf::clear() noexcept
{
    std::fill(ic1eq, ic1eq + kLanes, 0.0);
    std::fill(ic2eq, ic2eq + kLanes, 0.0);
}

void DravinP1AProcessor::History::carry(int chunkLength) noexcept
{
    std::memmove(data, data + chunkLength, sizeof(Pair) * kPast);
}

void DravinP1AProcessor::History::clear() noexcept
{
    std::memset(data, 0, sizeof(data));
}

void DravinP1AProcessor::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
    settings = kPluginVoicing;
    dirty = true;
}

void DravinP1AProcessor::reset() noexcept
{
    for (auto* svf : {&inputFilters.lfBoostLowPass, &inputFilters.lfAttenLowPass, &inputFilters.hfBoostBell,
                      &inputFilters.antiAlias, &outputFilters.hfAttenShelf, &outputFilters.dcBlocker})
        svf->clear();
    for (auto* history : {&hfFirst, &hfSecond, &hfOut, &clipped})
        history->clear();
}

void DravinP1AProcessor::setSettings(const Settings& newSettings) noexcept
{
    settings = newSettings;
    dirty = true;
}

void DravinP1AProcessor::rebuildCoeffs() noexcept
{
    const int lf = std::clamp(settings.lfFreqIndex, 0, 3);
    const int hf = std::clamp(settings.hfFreqIndex, 0, 6);
    const int ha = std::clamp(settings.haFreqIndex, 0, 2);
    const double fs = sampleRate;

    auto& in = inputFilters;
    const double e = std::pow(settings.lfBoost, 1.5);
    in.lfBoostLowPass.setup(prewarp(kPi * (kLFFreqA[lf] * (2.0 - e)) / fs), 1.0 / ((2.0 - e) * 0.05), 0.0,
                            0.0, 1.0);
    in.boostGain = e * 3.9810717055349727; // +12 dB at full boost

    in.lfAttenLowPass.setup(prewarp(kPi * kLFFreqB[lf] / fs), 8.333333333333334, 0.0, 0.0, 1.0);
    in.attenGain = settings.lfAtten;

    // The bell and the anti-alias low-pass run at twice the host rate.
    const double h = std::pow(10.0, settings.hfBoost * 10.0 * 2.2 * 0.44000000000000006 / 40.0);
    const double bellK = 1.0 / (0.4 * h);
    in.hfBoostBell.setup(prewarp(kPi * 0.5 * kHFFreqHz[hf] / fs), bellK, 1.0, (h * h - 1.0) * bellK, 0.0);
    in.antiAlias.setup(prewarp(47123.8898038469 / fs), 1.4144271570014144, 0.0, 0.0, 1.0); // 15 kHz

    auto& out = outputFilters;
    const double a = std::pow(10.0, -20.0 * settings.hfAtten / 40.0);
    const double shelfK = 2.380952380952381;
    out.hfAttenShelf.setup(prewarp(kPi * kHAFreqHz[ha] / fs) * std::sqrt(a), shelfK, a * a,
                           (1.0 - a) * shelfK * a, 1.0 - a * a);
    out.dcBlocker.setup(prewarp(6.283185307179586 / fs), 1.6666666666666667, 1.0, -1.6666666666666667,
                        -1.0); // 2 Hz

    outputGain = std::pow(10.0, (settings.outputTrim * 24.0 - 12.0) / 20.0);
    dirty = false;
}

void DravinP1AProcessor::InputFilters::run(const double* left, const double* right, Pair* first, Pair* second,
                                           int count) noexcept
{
    // Working on a local copy keeps the filter states in registers: the compiler need not fear that
    // the stores into the arrays change them. The anti-alias low-pass gets a loop of its own, which
    // shortens the chain of dependent operations per sample that the processor has to overlap.
    static constexpr Pair kSilence = {};
    InputFilters f = *this;
    Pair bellFirst[kChunk], bellSecond[kChunk];
    for (int n = 0; n < count; ++n)
    {
        const Pair x = {left[n], right[n]};
        Pair boosted, attenuated, s;
        f.lfBoostLowPass.tick(x, boosted);
        f.lfAttenLowPass.tick(x, attenuated);
        for (int c = 0; c < kLanes; ++c)
            s[c] = x[c] + f.boostGain * boosted[c] - f.attenGain * attenuated[c];

        // Zero-stuffing to twice the rate: the bell sees the sample, then a zero.
        f.hfBoostBell.tick(s, bellFirst[n]);
        f.hfBoostBell.tick(kSilence, bellSecond[n]);
    }
    for (int n = 0; n < count; ++n)
    {
        f.antiAlias.tick(bellFirst[n], first[n]);
        f.antiAlias.tick(bellSecond[n], second[n]);
    }
    *this = f;
}

void DravinP1AProcessor::OutputFilters::run(const Pair* input, Pair* output, int count) noexcept
{
    OutputFilters f = *this; // local copy, as for the input filters
    for (int n = 0; n < count; ++n)
    {
        Pair shelved;
        f.hfAttenShelf.tick(input[n], shelved);
        f.dcBlocker.tick(shelved, output[n]);
    }
    *this = f;
}

void DravinP1AProcessor::decimateHf(Pair* decimated, int count) noexcept
{
    // Half-band back to the host rate, evaluated before the newest 2x pair arrives: one sample late.
    // The second 2x samples meet the outer taps, the first ones (16 samples back) the centre tap.
    const Pair* first = hfFirst.now();
    sumSymmetricTaps<16, kLanes>(hfSecond.now()[-1], kDecimatorTaps, decimated[0], count);
    for (int n = 0; n < count; ++n)
        for (int c = 0; c < kLanes; ++c)
            decimated[n][c] = 2.0 * (decimated[n][c] + 0.5 * first[n - 16][c]);
}

void DravinP1AProcessor::runOversampledClip(double* left, double* right, int count) noexcept
{
    const Pair* hf = hfOut.now();
    Pair* interpolated = clipped.now();
    Pair sums[kChunk];

    // Interpolation by zero-stuffing with gain 2: the first 2x sample of each pair is the filtered
    // one; the second lands on the half-band's centre tap and is the input from 31 samples earlier.
    sumSymmetricTaps<32, kLanes>(hf[0], kWing, sums[0], count);
    for (int n = 0; n < count; ++n)
        for (int c = 0; c < kLanes; ++c)
            interpolated[n][c] = asymmetricClip(2.0 * sums[n][c]);

    // Decimation keeps one output per host sample: the first 2x samples meet the outer taps, the
    // second ones (the clipped input from 63 samples earlier) the centre tap.
    sumSymmetricTaps<32, kLanes>(interpolated[0], kWing, sums[0], count);
    double* const outputs[kLanes] = {left, right};
    for (int n = 0; n < count; ++n)
        for (int c = 0; c < kLanes; ++c)
            outputs[c][n] = (sums[n][c] + 0.5 * asymmetricClip(hf[n - 63][c])) * outputGain;
}

void DravinP1AProcessor::processChunk(double* left, double* right, int count) noexcept
{
    static_assert(kChunk * kLanes % kSumBlock == 0, "half-band sums must not run past the chunk");
    inputFilters.run(left, right, hfFirst.now(), hfSecond.now(), count);
    Pair decimated[kChunk];
    decimateHf(decimated, count);
    outputFilters.run(decimated, hfOut.now(), count);

    runOversampledClip(left, right, count);

    for (auto* history : {&hfFirst, &hfSecond, &hfOut, &clipped})
        history->carry(count);
}

void DravinP1AProcessor::processBlock(double* left, double* right, int numSamples) noexcept
{
    if (dirty)
        rebuildCoeffs();

    for (int start = 0; start < numSamples; start += kChunk)
        processChunk(left + start, right + start, std::min(kChunk, numSamples - start));
}
