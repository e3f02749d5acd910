#include "ConcertHall.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tolvverb
{
namespace
{
// Internal steps between an input sample entering its delay and reaching its loop node (20 ms).
constexpr uint32_t kInputDelaySteps = 480;

/** The oldest line position any step touches, in steps behind the write position. */
constexpr int deepestLineOffset()
{
    int deepest = std::max({kMode0.node1Read, kMode0.node1Write, kMode0.node2Read, kMode0.node2Write});
    for (int j = 0; j < kMode0.numAllpassA; ++j)
        deepest = std::max({deepest, kMode0.allpassAIn[j], kMode0.allpassAOut[j]});
    for (int j = 0; j < kMode0.numAllpassB; ++j)
        deepest = std::max({deepest, kMode0.allpassBIn[j], kMode0.allpassBOut[j]});
    for (int k = 0; k < 4; ++k)
        deepest = std::max({deepest, kMode0.leftTaps[k], kMode0.rightTaps[k]});
    return deepest;
}

constexpr int nextPowerOfTwo(int atLeast)
{
    int power = 1;
    while (power < atLeast)
        power *= 2;
    return power;
}

// A step reaches no deeper into its memories than these many cells from the write positions, and
// only relative positions matter: rings of the next powers of two behave as any larger ones would.
constexpr int kLineCells = deepestLineOffset() + 1;
constexpr int kInputCells = static_cast<int>(kInputDelaySteps) + 1;
constexpr int kLineSize = nextPowerOfTwo(kLineCells);
constexpr int kInputDelaySize = nextPowerOfTwo(kInputCells);
constexpr uint32_t kLineMask = kLineSize - 1;
constexpr uint32_t kInputMask = kInputDelaySize - 1;

constexpr float kLoopLength = 13452.0f;
constexpr float kInternalRate = 24000.0f;
constexpr float kLowBandDecayRatio = 1.5f;
constexpr float kLnOneThousandth = -6.9077554f;
constexpr double kDecayCurve = 0.2976526618;
constexpr double kDampFreqCurve = 0.5701314211;

// Low band split inside each loop node: a one-pole low-pass.
constexpr float kSplitInput = 0.07557207346f;
constexpr float kSplitFeedback = 0.9244279265f;

// The two polyphase paths (A, B) of the IIR half-band filter, per stage and lane: left A, left B,
// right A, right B.
constexpr float kPathCoefficients[4][4] = {{0.0358327888f, 0.1340901405f, 0.0358327888f, 0.1340901405f},
                                           {0.2720401287f, 0.4243248701f, 0.2720401287f, 0.4243248701f},
                                           {0.5720571876f, 0.7062921524f, 0.5720571876f, 0.7062921524f},
                                           {0.8271247745f, 0.9415031075f, 0.8271247745f, 0.9415031075f}};

// Shared by the input pre-emphasis and the output de-emphasis, so the two cancel.
constexpr float kEmphasis = -0.7554991245f;

constexpr float kTapWeights[4] = {0.734375f, 0.546875f, -0.34375f, 0.3125f};

struct SectionCoefficients
{
    float a, b0, b1;
};

constexpr SectionCoefficients kOutputSections[3] = {
    {-0.3126818538f, 0.3502224982f, 0.3370956779f}, // low-pass, unity at DC
    {-0.9986918569f, 1.0f, -1.0f},                  // DC blocker
    {kEmphasis, 1.0f, 0.0f}};                       // de-emphasis

constexpr float kOutputGain = 0.9999284744f;

// The hold stages sit at the output ends of the innermost nested all-passes, B5 and B10.
constexpr int kHoldOffsets[2] = {kMode0.allpassBOut[4], kMode0.allpassBOut[9]};

static_assert(kMode0.numAllpassA == static_cast<int>(std::size(kMode0.allpassAIn)), "A sections");
static_assert(kMode0.numAllpassB == static_cast<int>(std::size(kMode0.allpassBIn)), "B sections");

/** The line position `offset` steps older than the write position. */
inline uint32_t linePosition(uint32_t writeIndex, int offset)
{
    return (writeIndex + static_cast<uint32_t>(offset)) & kLineMask;
}

inline float& at(float* line, uint32_t writeIndex, int offset)
{
    return line[linePosition(writeIndex, offset)];
}

inline float at(const float* line, uint32_t writeIndex, int offset)
{
    return line[linePosition(writeIndex, offset)];
}

/** The loop gain per node that attenuates a full circuit (two nodes) by 60 dB over the given time.
    The quotient is single precision, the exponential double, the root single. */
float loopGainForDecay(float decayTime)
{
    const float exponent = kLnOneThousandth * kLoopLength / (decayTime * kInternalRate);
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

inline void ConcertHall::OutputFilter::process(SideLanes& samples) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = kOutputSections[i];
        const SideLanes y = c.b0 * samples + state[i];
        state[i] = c.b1 * samples - c.a * y;
        samples = y;
    }
    samples *= kOutputGain;
}

ConcertHall::ConcertHall() : line(kLineSize), inDelayLeft(kInputDelaySize), inDelayRight(kInputDelaySize)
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

int ConcertHall::memorySteps() noexcept
{
    return kInputCells + kLineCells;
}

void ConcertHall::setDecay(float control) noexcept
{
    const double shaped = shapedControl(clampControl(control), kDecayCurve);
    decaySeconds = static_cast<float>(0.2 + 69.8 * shaped);
    loop.gHigh = loopGainForDecay(decaySeconds);
    loop.gLow = loopGainForDecay(decaySeconds * kLowBandDecayRatio);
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
    // Bilinear first-order shelf at the internal rate: gain 1 at DC, dampGain at Nyquist. The 2 pi
    // is deliberately the short 6.28318, which sets the corner where the hall was voiced.
    const float w = static_cast<float>(1.0 / (static_cast<double>(dampFreqHz) * 6.28318));
    const float k = w * 48000.0f;
    const float kg = w * dampGain * 48000.0f;
    loop.shelfA = -(1.0f - k) / (1.0f + k);
    loop.shelfB0 = (1.0f + kg) / (1.0f + k);
    loop.shelfB1 = (1.0f - kg) / (1.0f + k);
}

inline ConcertHall::SideLanes ConcertHall::runNodes(SideLanes fromLine, SideLanes input,
                                                    SideLanes& splitState, SideLanes& shelfState,
                                                    const LoopCoefficients& loop) noexcept
{
    const SideLanes low = kSplitInput * fromLine + splitState;
    splitState = kSplitFeedback * low;
    const SideLanes t = (fromLine - low) * loop.gHigh + low * loop.gLow + input;
    const SideLanes y = loop.shelfB0 * t + shelfState;
    shelfState = loop.shelfB1 * t + loop.shelfA * y;
    return y;
}

inline void ConcertHall::runAllpasses(float* line, uint32_t writeIndex) noexcept
{
    // The two lattice forms give the same response but leave different values in the line, which
    // the taps see: each group keeps its own form.
    for (int j = 0; j < kMode0.numAllpassA; ++j)
    {
        const float c = kMode0.allpassACoefficient[j];
        float& in = at(line, writeIndex, kMode0.allpassAIn[j]);
        float& out = at(line, writeIndex, kMode0.allpassAOut[j]);
        const float v = out + c * in;
        out = v;
        in = in - c * v;
    }
    for (int j = 0; j < kMode0.numAllpassB; ++j)
    {
        const float c = kMode0.allpassBCoefficient[j];
        float& in = at(line, writeIndex, kMode0.allpassBIn[j]);
        float& out = at(line, writeIndex, kMode0.allpassBOut[j]);
        const float u = in - c * out;
        in = u;
        out = out + c * u;
    }
}

inline ConcertHall::SideLanes ConcertHall::readTaps(const float* line, uint32_t writeIndex) noexcept
{
    // Both sides at once: lane 0 sums the left taps, lane 1 the right ones, in the same order.
    auto tap = [line, writeIndex](int k) {
        return SideLanes{at(line, writeIndex, kMode0.leftTaps[k]), at(line, writeIndex, kMode0.rightTaps[k])};
    };
    return kTapWeights[0] * tap(0) + kTapWeights[1] * tap(1) + kTapWeights[2] * tap(2) +
           kTapWeights[3] * tap(3);
}

inline void ConcertHall::advanceHoldStages(float* line, uint32_t writeIndex, SidePair& held) noexcept
{
    // Each stage gives back what it took one step earlier: one extra step of delay at that point.
    for (int i = 0; i < 2; ++i)
        std::swap(at(line, writeIndex, kHoldOffsets[i]), held[i]);
}

inline void ConcertHall::step(StepState& s, const LoopCoefficients& loopNow, SideLanes even, SideLanes odd,
                              SideLanes& outEven, SideLanes& outOdd) noexcept
{
    const SideLanes decimated = s.decimator.process(even, odd);

    float* const lineData = line.data();
    float* const inDelays[kSides] = {inDelayLeft.data(), inDelayRight.data()};
    const int nodeRead[kSides] = {kMode0.node1Read, kMode0.node2Read};
    const int nodeWrite[kSides] = {kMode0.node1Write, kMode0.node2Write};
    // The two nodes touch different cells, so both read before either writes.
    SideLanes fromLine, delayed;
    for (int side = 0; side < kSides; ++side)
    {
        inDelays[side][s.inIndex] = decimated[side];
        delayed[side] = inDelays[side][(s.inIndex + kInputDelaySteps) & kInputMask];
        fromLine[side] = at(lineData, s.writeIndex, nodeRead[side]);
    }
    const SideLanes y = runNodes(fromLine, delayed, s.splitState, s.shelfState, loopNow);
    for (int side = 0; side < kSides; ++side)
        at(lineData, s.writeIndex, nodeWrite[side]) = y[side];

    runAllpasses(lineData, s.writeIndex);
    const SideLanes taps = readTaps(lineData, s.writeIndex);

    s.writeIndex = (s.writeIndex - 1) & kLineMask;
    s.inIndex = (s.inIndex - 1) & kInputMask;
    advanceHoldStages(lineData, s.writeIndex, s.held);

    // Both interpolation paths take the same input; path A gives the even output, path B the odd.
    PathLanes lanes = {taps[0], taps[0], taps[1], taps[1]};
    s.interpolator.process(lanes);
    outEven = SideLanes{lanes[0], lanes[2]};
    outOdd = SideLanes{lanes[1], lanes[3]};
    s.outputFilter.process(outEven);
    s.outputFilter.process(outOdd);
}

void ConcertHall::processPairs(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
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
        step(s, loopNow, even, odd, outEven, outOdd);
        outLeft[first] = outEven[0];
        outLeft[first + 1] = outOdd[0];
        outRight[first] = outEven[1];
        outRight[first + 1] = outOdd[1];
    }
    state = s;
}

} // namespace tolvverb
