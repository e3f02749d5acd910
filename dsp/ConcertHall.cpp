#include "ConcertHall.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tolvverb
{
namespace
{
// The host rate the hall was voiced at, and its loop's rate there.
constexpr double kDesignHostRate = 48000.0;
constexpr float kLowBandDecayRatio = 1.5f;
constexpr float kLnOneThousandth = -6.9077554f;
constexpr double kDecayCurve = 0.2976526618;
constexpr double kDampFreqCurve = 0.5701314211;

// The two polyphase paths (A, B) of the IIR half-band filter, per stage and lane: left A, left B,
// right A, right B.
constexpr float kPathCoefficients[4][4] = {{0.0358327888f, 0.1340901405f, 0.0358327888f, 0.1340901405f},
                                           {0.2720401287f, 0.4243248701f, 0.2720401287f, 0.4243248701f},
                                           {0.5720571876f, 0.7062921524f, 0.5720571876f, 0.7062921524f},
                                           {0.8271247745f, 0.9415031075f, 0.8271247745f, 0.9415031075f}};

// Shared by the input pre-emphasis and the output de-emphasis, so the two cancel.
constexpr float kEmphasis = -0.7554991245f;

constexpr float kTapWeights[4] = {0.734375f, 0.546875f, -0.34375f, 0.3125f};

constexpr float kOutputGain = 0.9999284744f;

/** The oldest line position any step of a geometry touches, in steps behind the write position. */
constexpr int deepestLineOffset(const Mode& mode)
{
    int deepest = std::max({mode.node1Read, mode.node1Write, mode.node2Read, mode.node2Write});
    for (int j = 0; j < mode.numAllpassA; ++j)
        deepest = std::max({deepest, mode.allpassAIn[j], mode.allpassAOut[j]});
    for (int j = 0; j < mode.numAllpassB; ++j)
        deepest = std::max({deepest, mode.allpassBIn[j], mode.allpassBOut[j]});
    for (int k = 0; k < 4; ++k)
        deepest = std::max({deepest, mode.leftTaps[k], mode.rightTaps[k]});
    return deepest;
}

/** The cells a step reaches into the line and into each input delay, from the write positions. */
constexpr int lineCells(const RateAdaptation& rate)
{
    return deepestLineOffset(rate.mode) + 1;
}

constexpr int inputCells(const RateAdaptation& rate)
{
    return static_cast<int>(rate.inputDelaySteps) + 1;
}

constexpr uint32_t ringMask(int cells)
{
    uint32_t size = 1;
    while (size < static_cast<uint32_t>(cells))
        size *= 2;
    return size - 1;
}

/** Sizes the rings for a geometry. A step reaches no deeper into its memories than its cells, and
    only relative positions matter: rings of the next powers of two behave as any larger ones would,
    and stay small enough to clear whole at every rate. */
constexpr RateAdaptation withRings(RateAdaptation rate)
{
    rate.lineMask = ringMask(lineCells(rate));
    rate.inputMask = ringMask(inputCells(rate));
    return rate;
}

// The hall as voiced. The hold stages sit at the output ends of the innermost nested all-passes, B5
// and B10; the input delays add 480 steps (20 ms) before the signal enters the loop; the low band is
// split off inside each loop node by a one-pole low-pass.
constexpr RateAdaptation kDesign =
    withRings({kMode0,
               {kMode0.allpassBOut[4], kMode0.allpassBOut[9]},
               480,
               13452.0f,
               24000.0f,
               0.07557207346f,
               0.9244279265f,
               {{-0.3126818538f, 0.3502224982f, 0.3370956779f}, // low-pass, unity at DC
                {-0.9986918569f, 1.0f, -1.0f},                  // DC blocker
                {kEmphasis, 1.0f, 0.0f}},                       // de-emphasis
               0,
               0});

static_assert(kMode0.numAllpassA == static_cast<int>(std::size(kMode0.allpassAIn)), "A sections");
static_assert(kMode0.numAllpassB == static_cast<int>(std::size(kMode0.allpassBIn)), "B sections");

/** The line position `offset` steps older than the write position. */
inline uint32_t linePosition(uint32_t writeIndex, int offset, uint32_t lineMask)
{
    return (writeIndex + static_cast<uint32_t>(offset)) & lineMask;
}

inline float& at(float* line, uint32_t writeIndex, int offset, uint32_t lineMask)
{
    return line[linePosition(writeIndex, offset, lineMask)];
}

inline float at(const float* line, uint32_t writeIndex, int offset, uint32_t lineMask)
{
    return line[linePosition(writeIndex, offset, lineMask)];
}

/** The loop gain per node that attenuates a full circuit (two nodes) by 60 dB over the given time.
    The quotient is single precision, the exponential double, the root single. */
float loopGainForDecay(float decayTime, const RateAdaptation& rate)
{
    const float exponent = kLnOneThousandth * rate.loopLength / (decayTime * rate.internalRate);
    return std::fabs(std::sqrt(static_cast<float>(std::exp(static_cast<double>(exponent)))));
}

/** control^(1 / curve) through exp and log in double precision; 0 for a control of 0. */
double shapedControl(float control, double curve)
{
    return control > 0.0f ? std::exp(std::log(static_cast<double>(control)) / curve) : 0.0;
}

float clampControl(float control)
{
    return std::clamp(control, 0.0f, 1.0f);
}

bool isDesignRate(double hostRate)
{
    return !(hostRate > 0.0) || hostRate == kDesignHostRate;
}

/** A pole or zero of a filter at one rate moved to another with the same frequency in the analogue
    domain, through the bilinear transform both ways. */
double retunedRoot(double root, double fromRate, double toRate)
{
    const double s = 2.0 * fromRate * (root - 1.0) / (root + 1.0);
    return (2.0 * toRate + s) / (2.0 * toRate - s);
}

/** A one-pole's pole moved to another rate with the same time constant. */
double retunedPole(double pole, double fromRate, double toRate)
{
    return std::pow(pole, fromRate / toRate);
}

int32_t scaledSteps(int32_t steps, double ratio)
{
    return static_cast<int32_t>(std::lround(steps * ratio));
}

void scaleSteps(int32_t* steps, int count, double ratio)
{
    for (int i = 0; i < count; ++i)
        steps[i] = scaledSteps(steps[i], ratio);
}
} // namespace

inline void ConcertHall::HalfBandPaths::process(PathLanes& lanes) noexcept
{
    for (int stage = 0; stage < kAllpassStages; ++stage)
    {
        const float* c = kPathCoefficients[stage];
        const PathLanes coefficients = {c[0], c[1], c[2], c[3]};
        const PathLanes v = lanes - coefficients * state[stage];
        lanes = coefficients * v + state[stage];
        state[stage] = v;
    }
}

inline ConcertHall::SideLanes ConcertHall::Decimator::process(SideLanes even, SideLanes odd) noexcept
{
    const SideLanes pathA = kEmphasis * even + previousOdd;
    PathLanes lanes = {pathA[0], delayedPathB[0], pathA[1], delayedPathB[1]};
    previousOdd = odd;
    delayedPathB = kEmphasis * odd + even;
    paths.process(lanes);
    return SideLanes{lanes[0] + lanes[1], lanes[2] + lanes[3]} * 0.5f;
}

inline void ConcertHall::OutputFilter::process(SideLanes& samples,
                                               const SectionCoefficients (&sections)[3]) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = sections[i];
        const SideLanes y = c.b0 * samples + state[i];
        state[i] = c.b1 * samples - c.a * y;
        samples = y;
    }
    samples *= kOutputGain;
}

ConcertHall::ConcertHall()
    : line(kDesign.lineMask + 1), inDelayLeft(kDesign.inputMask + 1), inDelayRight(kDesign.inputMask + 1),
      adaptation(kDesign)
{
    decaySeconds = 0.2f + 69.8f * static_cast<float>(shapedControl(0.42048031f, kDecayCurve));
    updateShelf();
}

void ConcertHall::clear() noexcept
{
    for (auto* memory : {&line, &inDelayLeft, &inDelayRight})
        std::fill(memory->begin(), memory->end(), 0.0f);
    state = StepState{};
}

int ConcertHall::memorySteps(double hostRate) noexcept
{
    const RateAdaptation rate = adaptationFor(hostRate);
    return inputCells(rate) + lineCells(rate);
}

void ConcertHall::setSampleRate(double hostRate)
{
    atDesignRate = isDesignRate(hostRate);
    adaptation = adaptationFor(hostRate);
    line.resize(adaptation.lineMask + 1);
    inDelayLeft.resize(adaptation.inputMask + 1);
    inDelayRight.resize(adaptation.inputMask + 1);
    updateDecay();
    updateShelf();
    clear();
}

RateAdaptation ConcertHall::adaptationFor(double hostRate) noexcept
{
    if (isDesignRate(hostRate))
        return kDesign;
    // Beyond 16 times the design rate the hall stretches no further, which bounds its memory.
    const double ratio = std::min(16.0, hostRate / kDesignHostRate);
    hostRate = ratio * kDesignHostRate;
    RateAdaptation a = kDesign;
    Mode& m = a.mode;
    for (auto* steps : {m.allpassAIn, m.allpassAOut, m.leftTaps, m.rightTaps})
        scaleSteps(steps, 4, ratio);
    scaleSteps(m.allpassBIn, 10, ratio);
    scaleSteps(m.allpassBOut, 10, ratio);
    for (auto* node : {&m.node1Read, &m.node1Write, &m.node2Read, &m.node2Write})
        *node = scaledSteps(*node, ratio);
    a.holdOffsets[0] = m.allpassBOut[4];
    a.holdOffsets[1] = m.allpassBOut[9];
    a.inputDelaySteps =
        static_cast<uint32_t>(scaledSteps(static_cast<int32_t>(kDesign.inputDelaySteps), ratio));
    a.loopLength = static_cast<float>(kDesign.loopLength * ratio);
    a.internalRate = static_cast<float>(kDesign.internalRate * ratio);

    // The split runs at the loop's rate, the output filter at the host's.
    const double designLoopRate = kDesign.internalRate, loopRate = designLoopRate * ratio;
    const double splitPole = retunedPole(kDesign.splitFeedback, designLoopRate, loopRate);
    a.splitFeedback = static_cast<float>(splitPole);
    a.splitInput = static_cast<float>(1.0 - splitPole);

    const auto& lowPass = kDesign.outputSections[0];
    const double pole = retunedRoot(-static_cast<double>(lowPass.a), kDesignHostRate, hostRate);
    const double zero = retunedRoot(-static_cast<double>(lowPass.b1) / lowPass.b0, kDesignHostRate, hostRate);
    const double b0 = (1.0 - pole) / (1.0 - zero); // unity at DC
    a.outputSections[0] = {static_cast<float>(-pole), static_cast<float>(b0), static_cast<float>(-zero * b0)};
    a.outputSections[1].a = static_cast<float>(
        -retunedPole(-static_cast<double>(kDesign.outputSections[1].a), kDesignHostRate, hostRate));
    return withRings(a);
}

void ConcertHall::setDecay(float control) noexcept
{
    const double shaped = shapedControl(clampControl(control), kDecayCurve);
    decaySeconds = static_cast<float>(0.2 + 69.8 * shaped);
    updateDecay();
}

void ConcertHall::updateDecay() noexcept
{
    loop.gHigh = loopGainForDecay(decaySeconds, adaptation);
    loop.gLow = loopGainForDecay(decaySeconds * kLowBandDecayRatio, adaptation);
}

void ConcertHall::setDampGain(float control) noexcept
{
    dampGain = std::pow(10.0f, (clampControl(control) * 24.0f - 24.0f) / 20.0f);
    updateShelf();
}

void ConcertHall::setDampFreq(float control) noexcept
{
    dampFreqHz = static_cast<float>(100.0 + 19900.0 * shapedControl(clampControl(control), kDampFreqCurve));
    updateShelf();
}

void ConcertHall::updateShelf() noexcept
{
    // Bilinear first-order shelf at the loop's rate: gain 1 at DC, dampGain at Nyquist. The 2 pi
    // is deliberately the short 6.28318, which sets the corner where the hall was voiced.
    const float w = static_cast<float>(1.0 / (static_cast<double>(dampFreqHz) * 6.28318));
    const float twiceTheLoopRate = 2.0f * adaptation.internalRate;
    const float k = w * twiceTheLoopRate;
    const float kg = w * dampGain * twiceTheLoopRate;
    loop.shelfA = -(1.0f - k) / (1.0f + k);
    loop.shelfB0 = (1.0f + kg) / (1.0f + k);
    loop.shelfB1 = (1.0f - kg) / (1.0f + k);
}

inline ConcertHall::SideLanes ConcertHall::runNodes(SideLanes fromLine, SideLanes input,
                                                    SideLanes& splitState, SideLanes& shelfState,
                                                    const LoopCoefficients& loop,
                                                    const RateAdaptation& rate) noexcept
{
    const SideLanes low = rate.splitInput * fromLine + splitState;
    splitState = rate.splitFeedback * low;
    const SideLanes t = (fromLine - low) * loop.gHigh + low * loop.gLow + input;
    const SideLanes y = loop.shelfB0 * t + shelfState;
    shelfState = loop.shelfB1 * t + loop.shelfA * y;
    return y;
}

inline void ConcertHall::runAllpasses(float* line, uint32_t writeIndex, const RateAdaptation& rate) noexcept
{
    const Mode& mode = rate.mode;
    // The two lattice forms give the same response but leave different values in the line, which
    // the taps see: each group keeps its own form.
    for (int j = 0; j < mode.numAllpassA; ++j)
    {
        const float c = mode.allpassACoefficient[j];
        float& in = at(line, writeIndex, mode.allpassAIn[j], rate.lineMask);
        float& out = at(line, writeIndex, mode.allpassAOut[j], rate.lineMask);
        const float v = out + c * in;
        out = v;
        in = in - c * v;
    }
    for (int j = 0; j < mode.numAllpassB; ++j)
    {
        const float c = mode.allpassBCoefficient[j];
        float& in = at(line, writeIndex, mode.allpassBIn[j], rate.lineMask);
        float& out = at(line, writeIndex, mode.allpassBOut[j], rate.lineMask);
        const float u = in - c * out;
        in = u;
        out = out + c * u;
    }
}

inline ConcertHall::SideLanes ConcertHall::readTaps(const float* line, uint32_t writeIndex,
                                                    const RateAdaptation& rate) noexcept
{
    // Both sides at once: lane 0 sums the left taps, lane 1 the right ones, in the same order.
    auto tap = [line, writeIndex, &rate](int k)
    {
        return SideLanes{at(line, writeIndex, rate.mode.leftTaps[k], rate.lineMask),
                         at(line, writeIndex, rate.mode.rightTaps[k], rate.lineMask)};
    };
    return kTapWeights[0] * tap(0) + kTapWeights[1] * tap(1) + kTapWeights[2] * tap(2) +
           kTapWeights[3] * tap(3);
}

inline void ConcertHall::advanceHoldStages(float* line, uint32_t writeIndex, SidePair& held,
                                           const RateAdaptation& rate) noexcept
{
    // Each stage gives back what it took one step earlier: one extra step of delay at that point.
    for (int i = 0; i < 2; ++i)
        std::swap(at(line, writeIndex, rate.holdOffsets[i], rate.lineMask), held[i]);
}

template <bool AtDesignRate>
inline const RateAdaptation& ConcertHall::currentAdaptation() const noexcept
{
    // At the design rate every offset and coefficient is a constant the compiler folds in.
    if constexpr (AtDesignRate)
        return kDesign;
    else
        return adaptation;
}

template <bool AtDesignRate>
inline void ConcertHall::step(StepState& s, const LoopCoefficients& loopNow, SideLanes even, SideLanes odd,
                              SideLanes& outEven, SideLanes& outOdd) noexcept
{
    const RateAdaptation& rate = currentAdaptation<AtDesignRate>();
    const Mode& mode = rate.mode;
    const SideLanes decimated = s.decimator.process(even, odd);

    float* const lineData = line.data();
    float* const inDelays[kSides] = {inDelayLeft.data(), inDelayRight.data()};
    const int nodeRead[kSides] = {mode.node1Read, mode.node2Read};
    const int nodeWrite[kSides] = {mode.node1Write, mode.node2Write};
    // The two nodes touch different cells, so both read before either writes.
    SideLanes fromLine, delayed;
    for (int side = 0; side < kSides; ++side)
    {
        inDelays[side][s.inIndex] = decimated[side];
        delayed[side] = inDelays[side][(s.inIndex + rate.inputDelaySteps) & rate.inputMask];
        fromLine[side] = at(lineData, s.writeIndex, nodeRead[side], rate.lineMask);
    }
    const SideLanes y = runNodes(fromLine, delayed, s.splitState, s.shelfState, loopNow, rate);
    for (int side = 0; side < kSides; ++side)
        at(lineData, s.writeIndex, nodeWrite[side], rate.lineMask) = y[side];

    runAllpasses(lineData, s.writeIndex, rate);
    const SideLanes taps = readTaps(lineData, s.writeIndex, rate);

    s.writeIndex = (s.writeIndex - 1) & rate.lineMask;
    s.inIndex = (s.inIndex - 1) & rate.inputMask;
    advanceHoldStages(lineData, s.writeIndex, s.held, rate);

    // Both interpolation paths take the same input; path A gives the even output, path B the odd.
    PathLanes lanes = {taps[0], taps[0], taps[1], taps[1]};
    s.interpolator.process(lanes);
    outEven = SideLanes{lanes[0], lanes[2]};
    outOdd = SideLanes{lanes[1], lanes[3]};
    s.outputFilter.process(outEven, rate.outputSections);
    s.outputFilter.process(outOdd, rate.outputSections);
}

void ConcertHall::processPairs(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               int frames) noexcept
{
    if (atDesignRate)
        runPairs<true>(inLeft, inRight, outLeft, outRight, frames);
    else
        runPairs<false>(inLeft, inRight, outLeft, outRight, frames);
}

template <bool AtDesignRate>
void ConcertHall::runPairs(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                           int frames) noexcept
{
    // Local copies keep the states in registers: the compiler need not fear that stores into the
    // line or the outputs change them.
    StepState s = state;
    const LoopCoefficients loopNow = loop;

    for (int k = 0; k < frames; ++k)
    {
        const int first = 2 * k;
        const SideLanes even = {inLeft[first], inRight[first]};
        const SideLanes odd = {inLeft[first + 1], inRight[first + 1]};
        SideLanes outEven, outOdd;
        step<AtDesignRate>(s, loopNow, even, odd, outEven, outOdd);
        outLeft[first] = outEven[0];
        outLeft[first + 1] = outOdd[0];
        outRight[first] = outEven[1];
        outRight[first + 1] = outOdd[1];
    }
    state = s;
}

} // namespace tolvverb
