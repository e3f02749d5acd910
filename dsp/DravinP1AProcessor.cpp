#include "DravinP1AProcessor.h"

#include <algorithm>
#include <cmath>
#if ONDREL_X86_KERNELS
#include <immintrin.h>
#endif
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

// Values (samples times channels) whose sums the baseline builds together.
constexpr int kSumBlock = 8;

template <std::size_t... I>
inline void accumulateBlock(double (&sums)[sizeof...(I)], double tap, const double* recent, const double* old,
                            std::index_sequence<I...>) noexcept
{
    ((sums[I] += tap * (recent[I] + old[I])), ...);
}

/** Leaves positive values alone and compresses negative ones gently: -2 becomes about -1.961. */
double asymmetricClip(double u) noexcept
{
    // Both sides are computed and one is chosen, without a branch: the sign of an audio signal
    // changes unpredictably, and a loop of selects vectorises.
    const double compressed = u / (1.0 + 0.01 * std::fabs(u));
    return u <= 0.0 ? compressed : u;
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
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double m1 = mix1, m2 = mix2; // as the textbook names them
    m0 = mix0;
    twoA1 = 2.0 * a1;
    twoA2 = 2.0 * a2;
    twoA3 = 2.0 * a3;
    halfM1 = 0.5 * m1;
    halfM2 = 0.5 * m2;

    // One trapezoidal step as matrices: s' = A s + B x and y = C s + D x, from
    // bp = a1 ic1 + a2 (x - ic2), lp = ic2 + a2 ic1 + a3 (x - ic2), ic1' = 2 bp - ic1, ic2' = 2 lp - ic2.
    const double a11 = 2.0 * a1 - 1.0, a12 = -2.0 * a2, a21 = 2.0 * a2, a22 = 1.0 - 2.0 * a3;
    const double b1 = 2.0 * a2, b2 = 2.0 * a3;
    c1 = m1 * a1 + m2 * a2;
    c2 = m2 * (1.0 - a3) - m1 * a2;
    d = m0 + m1 * a2 + m2 * a3;

    // Two steps: P = A A, Q1 = A B, Q2 = B, R = C A, E = C B.
    p11 = a11 * a11 + a12 * a21;
    p12 = a11 * a12 + a12 * a22;
    p21 = a21 * a11 + a22 * a21;
    p22 = a21 * a12 + a22 * a22;
    q11 = a11 * b1 + a12 * b2;
    q21 = a21 * b1 + a22 * b2;
    q12 = b1;
    q22 = b2;
    r1 = c1 * a11 + c2 * a21;
    r2 = c1 * a12 + c2 * a22;
    e = c1 * b1 + c2 * b2;
}

inline void DravinP1AProcessor::Svf::tick(const Pair& input, Pair& output) noexcept
{
    // The trapezoidal update works on 2 bp and 2 lp: scaling by two is exact in binary floating
    // point, so each value is exactly twice the textbook one and the memories and the output are the
    // same to the last bit, but the memories no longer wait on a multiply by two.
    const auto x = ChannelPair::load(input);
    const auto delta = x - ic2eq; // not the member d, the state-space form's input gain
    const auto twoBp = twoA1 * ic1eq + twoA2 * delta;
    const auto twoLp = 2.0 * ic2eq + twoA2 * ic1eq + twoA3 * delta;
    ic1eq = twoBp - ic1eq;
    ic2eq = twoLp - ic2eq;
    ChannelPair::store(output, m0 * x + halfM1 * twoBp + halfM2 * twoLp);
}

inline void DravinP1AProcessor::Svf::tickTwice(const Pair& input1, const Pair& input2, Pair& output1,
                                               Pair& output2) noexcept
{
    const auto x1 = ChannelPair::load(input1), x2 = ChannelPair::load(input2);
    const auto s1 = ic1eq, s2 = ic2eq;
    ChannelPair::store(output1, d * x1 + (c1 * s1 + c2 * s2));
    ChannelPair::store(output2, (d * x2 + e * x1) + (r1 * s1 + r2 * s2));
    ic1eq = (p11 * s1 + p12 * s2) + (q11 * x1 + q12 * x2);
    ic2eq = (p21 * s1 + p22 * s2) + (q21 * x1 + q22 * x2);
}

void DravinP1AProcessor::Svf::clear() noexcept
{
    ic1eq = ic2eq = ChannelPair::Vector{};
}

void DravinP1AProcessor::History::carry(int chunkLength) noexcept
{
    std::memmove(data, data + chunkLength, sizeof(Pair) * kPast);
}

void DravinP1AProcessor::History::clear() noexcept
{
    std::memset(data, 0, sizeof(data));
}

template <int Pairs, const double (&Taps)[Pairs]>
void DravinP1AProcessor::sumSymmetricTaps(VectorPath::Kind path, const Pair* newest, Pair* sums,
                                          int count) noexcept
{
    static_assert(kChunk * kLanes % kSumsRoom == 0, "half-band sums must not run past the chunk");
    const int values = count * kLanes;
    switch (path)
    {
#if ONDREL_X86_KERNELS
    case VectorPath::Kind::avx512:
        sumSymmetricTapsAvx512(newest[0], Taps, sums[0], values);
        break;
    case VectorPath::Kind::avx2:
        sumSymmetricTapsAvx2(newest[0], Taps, sums[0], values);
        break;
#endif
    default:
        sumSymmetricTapsBaseline<Pairs, Taps>(newest[0], sums[0], values);
        break;
    }
}

template <int Pairs, const double (&Taps)[Pairs]>
void DravinP1AProcessor::sumSymmetricTapsBaseline(const double* newest, double* sums, int values) noexcept
{
    // A block of sums stays in registers across all taps, and the taps are constants the compiler
    // folds into the code: it then vectorises this loop well for whatever the baseline can do.
    constexpr int span = 2 * Pairs - 1;
    for (int start = 0; start < values; start += kSumBlock)
    {
        double block[kSumBlock] = {};
        for (int j = 0; j < Pairs; ++j)
            accumulateBlock(block, Taps[j], newest + start - kLanes * j, newest + start - kLanes * (span - j),
                            std::make_index_sequence<kSumBlock>());
        std::copy(block, block + kSumBlock, sums + start);
    }
}

#if ONDREL_X86_KERNELS
// The vector twins of sumSymmetricTapsBaseline. The pairs are interleaved in memory, so a register
// loaded at sample n holds (n left, n right, n + 1 left, n + 1 right, ...): every lane is one sum of
// its own. Each lane adds the two taps' samples, multiplies by the tap and adds to its sum, tap after
// tap, the baseline's operations in the baseline's order (no fused multiply-add), so the sums are
// the same to the last bit. Four registers of sums at a time hide the adder's latency.
template <int Pairs>
void DravinP1AProcessor::sumSymmetricTapsAvx2(const double* newest, const double (&taps)[Pairs], double* sums,
                                              int values) noexcept
{
    constexpr int span = 2 * Pairs - 1;
    constexpr int width = 4;
    static_assert(kSumsRoom % (4 * width) == 0, "whole blocks of four registers");
    for (int start = 0; start < values; start += 4 * width)
    {
        __m256d block[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(),
                            _mm256_setzero_pd()};
        for (int j = 0; j < Pairs; ++j)
        {
            const __m256d tap = _mm256_set1_pd(taps[j]);
            const double* recent = newest + start - kLanes * j;
            const double* old = newest + start - kLanes * (span - j);
            for (int r = 0; r < 4; ++r)
            {
                const __m256d pair =
                    _mm256_add_pd(_mm256_loadu_pd(recent + r * width), _mm256_loadu_pd(old + r * width));
                block[r] = _mm256_add_pd(block[r], _mm256_mul_pd(tap, pair));
            }
        }
        for (int r = 0; r < 4; ++r)
            _mm256_storeu_pd(sums + start + r * width, block[r]);
    }
}

template <int Pairs>
void DravinP1AProcessor::sumSymmetricTapsAvx512(const double* newest, const double (&taps)[Pairs],
                                                double* sums, int values) noexcept
{
    constexpr int span = 2 * Pairs - 1;
    constexpr int width = 8;
    static_assert(kSumsRoom % (4 * width) == 0, "whole blocks of four registers");
    for (int start = 0; start < values; start += 4 * width)
    {
        __m512d block[4] = {_mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd(),
                            _mm512_setzero_pd()};
        for (int j = 0; j < Pairs; ++j)
        {
            const __m512d tap = _mm512_set1_pd(taps[j]);
            const double* recent = newest + start - kLanes * j;
            const double* old = newest + start - kLanes * (span - j);
            for (int r = 0; r < 4; ++r)
            {
                const __m512d pair =
                    _mm512_add_pd(_mm512_loadu_pd(recent + r * width), _mm512_loadu_pd(old + r * width));
                block[r] = _mm512_add_pd(block[r], _mm512_mul_pd(tap, pair));
            }
        }
        for (int r = 0; r < 4; ++r)
            _mm512_storeu_pd(sums + start + r * width, block[r]);
    }
}
#endif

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

template <typename Sample>
void DravinP1AProcessor::InputFilters::run(VectorPath::Kind path, const Sample* left, const Sample* right,
                                           Pair* first, Pair* second, int count) noexcept
{
#if ONDREL_X86_KERNELS
    if (path != VectorPath::Kind::baseline)
    {
        runAvx2(left, right, first, second, count);
        return;
    }
#else
    static_cast<void>(path);
#endif
    runBaseline(left, right, first, second, count);
}

inline void DravinP1AProcessor::InputFilters::lowFrequencyStage(const Pair& x, Pair& shaped) noexcept
{
    Pair boosted, attenuated;
    lfBoostLowPass.tick(x, boosted);
    lfAttenLowPass.tick(x, attenuated);
    ChannelPair::store(shaped, ChannelPair::load(x) + boostGain * ChannelPair::load(boosted) -
                                   attenGain * ChannelPair::load(attenuated));
}

template <typename Sample>
void DravinP1AProcessor::InputFilters::runBaseline(const Sample* left, const Sample* right, Pair* first,
                                                   Pair* second, int count) noexcept
{
    // Working on a local copy keeps the filter states in registers: the compiler need not fear that
    // the stores into the arrays change them.
    static constexpr Pair kSilence = {};
    InputFilters f = *this;
    for (int n = 0; n < count; ++n)
    {
        Pair shaped;
        f.lowFrequencyStage({static_cast<double>(left[n]), static_cast<double>(right[n])}, shaped);

        // Zero-stuffing to twice the rate: the bell sees the sample, then a zero.
        Pair bellFirst, bellSecond;
        f.hfBoostBell.tickTwice(shaped, kSilence, bellFirst, bellSecond);
        f.antiAlias.tickTwice(bellFirst, bellSecond, first[n], second[n]);
    }
    *this = f;
}

#if ONDREL_X86_KERNELS
namespace
{
/** Two state-variable sections of both channels in one register, advanced two samples at a time:
    lanes 0 and 1 are the first section's left and right, lanes 2 and 3 the second section's. */
struct SvfPairLanes
{
    __m256d p11, p12, p21, p22, q11, q12, q21, q22, c1, c2, r1, r2, e, d, ic1eq, ic2eq;
};

ONDREL_TARGET_AVX2 inline __m256d lanePair(double low, double high) noexcept
{
    return _mm256_set_pd(high, high, low, low);
}

/** Svf::tickTwice for each lane: the same operations in the same order, none fused. */
ONDREL_TARGET_AVX2 inline void tickTwiceLanes(SvfPairLanes& s, __m256d x1, __m256d x2, __m256d& y1,
                                              __m256d& y2) noexcept
{
    const __m256d s1 = s.ic1eq, s2 = s.ic2eq;
    y1 = _mm256_add_pd(_mm256_mul_pd(s.d, x1),
                       _mm256_add_pd(_mm256_mul_pd(s.c1, s1), _mm256_mul_pd(s.c2, s2)));
    y2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(s.d, x2), _mm256_mul_pd(s.e, x1)),
                       _mm256_add_pd(_mm256_mul_pd(s.r1, s1), _mm256_mul_pd(s.r2, s2)));
    s.ic1eq = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(s.p11, s1), _mm256_mul_pd(s.p12, s2)),
                            _mm256_add_pd(_mm256_mul_pd(s.q11, x1), _mm256_mul_pd(s.q12, x2)));
    s.ic2eq = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(s.p21, s1), _mm256_mul_pd(s.p22, s2)),
                            _mm256_add_pd(_mm256_mul_pd(s.q21, x1), _mm256_mul_pd(s.q22, x2)));
}
} // namespace

// The vector twin of runBaseline. The bell and the anti-alias low-pass advance together in one
// register (lanes: bell left, bell right, low-pass left, low-pass right), the low-pass one host
// sample behind, on the bell's outputs of the sample before. Each lane runs the scalar section's
// operations in their order, so the outputs are the baseline's.
template <typename Sample>
void DravinP1AProcessor::InputFilters::runAvx2(const Sample* left, const Sample* right, Pair* first,
                                               Pair* second, int count) noexcept
{
    static constexpr Pair kSilence = {};
    InputFilters f = *this;
    Pair shaped;
    f.lowFrequencyStage({static_cast<double>(left[0]), static_cast<double>(right[0])}, shaped);

    // The bell's first sample runs alone, so that the low-pass has an input to follow with.
    Pair bellFirst, bellSecond;
    f.hfBoostBell.tickTwice(shaped, kSilence, bellFirst, bellSecond);

    const Svf& bell = f.hfBoostBell;
    const Svf& lowPass = f.antiAlias;
    SvfPairLanes lanes{lanePair(bell.p11, lowPass.p11),
                       lanePair(bell.p12, lowPass.p12),
                       lanePair(bell.p21, lowPass.p21),
                       lanePair(bell.p22, lowPass.p22),
                       lanePair(bell.q11, lowPass.q11),
                       lanePair(bell.q12, lowPass.q12),
                       lanePair(bell.q21, lowPass.q21),
                       lanePair(bell.q22, lowPass.q22),
                       lanePair(bell.c1, lowPass.c1),
                       lanePair(bell.c2, lowPass.c2),
                       lanePair(bell.r1, lowPass.r1),
                       lanePair(bell.r2, lowPass.r2),
                       lanePair(bell.e, lowPass.e),
                       lanePair(bell.d, lowPass.d),
                       _mm256_set_m128d(lowPass.ic1eq, bell.ic1eq),
                       _mm256_set_m128d(lowPass.ic2eq, bell.ic2eq)};

    __m128d bellOut1 = _mm_loadu_pd(bellFirst), bellOut2 = _mm_loadu_pd(bellSecond);
    for (int n = 0; n + 1 < count; ++n)
    {
        // The low-frequency stage shapes the next host sample in the same loop, so that its chain
        // of dependent steps overlaps the bell's and the low-pass's.
        f.lowFrequencyStage({static_cast<double>(left[n + 1]), static_cast<double>(right[n + 1])}, shaped);

        // The bell hears the next host sample and a stuffed zero while the low-pass filters the
        // bell's two outputs of this one.
        __m256d y1, y2;
        tickTwiceLanes(lanes, _mm256_set_m128d(bellOut1, _mm_loadu_pd(shaped)),
                       _mm256_set_m128d(bellOut2, _mm_setzero_pd()), y1, y2);
        bellOut1 = _mm256_castpd256_pd128(y1);
        bellOut2 = _mm256_castpd256_pd128(y2);
        _mm_storeu_pd(first[n], _mm256_extractf128_pd(y1, 1));
        _mm_storeu_pd(second[n], _mm256_extractf128_pd(y2, 1));
    }

    f.hfBoostBell.ic1eq = _mm256_castpd256_pd128(lanes.ic1eq);
    f.hfBoostBell.ic2eq = _mm256_castpd256_pd128(lanes.ic2eq);
    f.antiAlias.ic1eq = _mm256_extractf128_pd(lanes.ic1eq, 1);
    f.antiAlias.ic2eq = _mm256_extractf128_pd(lanes.ic2eq, 1);

    // The low-pass catches up with the bell's last outputs alone.
    Pair bellLast1, bellLast2;
    _mm_storeu_pd(bellLast1, bellOut1);
    _mm_storeu_pd(bellLast2, bellOut2);
    f.antiAlias.tickTwice(bellLast1, bellLast2, first[count - 1], second[count - 1]);
    *this = f;
}
#endif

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

void DravinP1AProcessor::decimateHf(VectorPath::Kind path, Pair* decimated, int count) noexcept
{
    // Half-band back to the host rate, evaluated before the newest 2x pair arrives: one sample late.
    // The second 2x samples meet the outer taps, the first ones (16 samples back) the centre tap.
    const Pair* first = hfFirst.now();
    sumSymmetricTaps<16, kDecimatorTaps>(path, hfSecond.now() - 1, decimated, count);
    for (int n = 0; n < count; ++n)
        for (int c = 0; c < kLanes; ++c)
            decimated[n][c] = 2.0 * (decimated[n][c] + 0.5 * first[n - 16][c]);
}

void DravinP1AProcessor::clipValues(VectorPath::Kind path, const double* input, double* output, int values,
                                    double gain) noexcept
{
    int done = 0;
#if ONDREL_X86_KERNELS
    if (path != VectorPath::Kind::baseline)
        done = clipValuesAvx2(input, output, values, gain);
#else
    static_cast<void>(path);
#endif
    for (int i = done; i < values; ++i)
        output[i] = asymmetricClip(gain * input[i]);
}

#if ONDREL_X86_KERNELS
// The vector twin of the baseline's loop, four values at a time: each lane computes both sides of
// asymmetricClip() in its order and selects one. Returns how many values it did; the caller finishes
// the rest outside, so that the upper halves are cleared on the way out.
int DravinP1AProcessor::clipValuesAvx2(const double* input, double* output, int values, double gain) noexcept
{
    constexpr int width = 4;
    const __m256d scale = _mm256_set1_pd(gain), one = _mm256_set1_pd(1.0), slope = _mm256_set1_pd(0.01);
    const __m256d signBit = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
    int i = 0;
    for (; i + width <= values; i += width)
    {
        const __m256d u = _mm256_mul_pd(scale, _mm256_loadu_pd(input + i));
        const __m256d magnitude = _mm256_andnot_pd(signBit, u);
        const __m256d compressed = _mm256_div_pd(u, _mm256_add_pd(one, _mm256_mul_pd(slope, magnitude)));
        _mm256_storeu_pd(output + i, _mm256_blendv_pd(u, compressed, _mm256_cmp_pd(u, zero, _CMP_LE_OQ)));
    }
    return i;
}
#endif

template <typename Sample>
void DravinP1AProcessor::runOversampledClip(VectorPath::Kind path, Sample* left, Sample* right,
                                            int count) noexcept
{
    const Pair* hf = hfOut.now();
    Pair* interpolated = clipped.now();
    Pair sums[kChunk];

    // Interpolation by zero-stuffing with gain 2: the first 2x sample of each pair is the filtered
    // one; the second lands on the half-band's centre tap and is the input from 31 samples earlier.
    sumSymmetricTaps<32, kWing>(path, hf, sums, count);
    clipValues(path, sums[0], interpolated[0], count * kLanes, 2.0);

    // Decimation keeps one output per host sample: the first 2x samples meet the outer taps, the
    // second ones (the clipped input from 63 samples earlier) the centre tap. A right channel of
    // nullptr is a mono bus's copy of the left one, computed and dropped.
    Pair centre[kChunk];
    clipValues(path, hf[-63], centre[0], count * kLanes, 1.0);
    sumSymmetricTaps<32, kWing>(path, interpolated, sums, count);
    Sample* const outputs[kLanes] = {left, right};
    for (int c = 0; c < kLanes; ++c)
        if (outputs[c] != nullptr)
            for (int n = 0; n < count; ++n)
                outputs[c][n] = static_cast<Sample>((sums[n][c] + 0.5 * centre[n][c]) * outputGain);
}

template <typename Sample>
void DravinP1AProcessor::processChunk(VectorPath::Kind path, Sample* left, Sample* right, int count) noexcept
{
    inputFilters.run(path, left, right != nullptr ? right : left, hfFirst.now(), hfSecond.now(), count);
    Pair decimated[kChunk];
    decimateHf(path, decimated, count);
    outputFilters.run(decimated, hfOut.now(), count);

    runOversampledClip(path, left, right, count);

    for (auto* history : {&hfFirst, &hfSecond, &hfOut, &clipped})
        history->carry(count);
}

template <typename Sample>
void DravinP1AProcessor::processSamples(Sample* left, Sample* right, int numSamples) noexcept
{
    if (dirty)
        rebuildCoeffs();

    const auto path = VectorPath::active();
    for (int start = 0; start < numSamples; start += kChunk)
        processChunk(path, left + start, right != nullptr ? right + start : nullptr,
                     std::min(kChunk, numSamples - start));
}

void DravinP1AProcessor::processBlock(double* left, double* right, int numSamples) noexcept
{
    processSamples(left, right, numSamples);
}

void DravinP1AProcessor::processBlock(float* left, float* right, int numSamples) noexcept
{
    processSamples(left, right, numSamples);
}
