#include "ConcertHall.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tolvverb
{
namespace
{
constexpr int kLineSize = 1 << 18;
constexpr int kInputDelaySize = 1 << 17;
constexpr int kHoldRingSize = 1 << 10;

// Internal steps between an input sample entering its delay and reaching its loop node (20 ms).
constexpr int kInputDelaySteps = 480;

constexpr float kLoopLength = 13452.0f;
constexpr float kInternalRate = 24000.0f;
constexpr float kLowBandDecayRatio = 1.5f;
constexpr float kLnOneThousandth = -6.9077554f;
constexpr double kDecayCurve = 0.2976526618;
constexpr double kDampFreqCurve = 0.5701314211;

// Low band split inside each loop node: a one-pole low-pass.
constexpr float kSplitInput = 0.07557207346f;
constexpr float kSplitFeedback = 0.9244279265f;

// The two polyphase paths of the IIR half-band filter used for decimation and interpolation.
constexpr float kPathA[4] = {0.0358327888f, 0.2720401287f, 0.5720571876f, 0.8271247745f};
constexpr float kPathB[4] = {0.1340901405f, 0.4243248701f, 0.7062921524f, 0.9415031075f};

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

static_assert(kMode0.numAllpassA == static_cast<int>(std::size(kMode0.allpassAIn)), "A sections");
static_assert(kMode0.numAllpassB == static_cast<int>(std::size(kMode0.allpassBIn)), "B sections");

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

float ConcertHall::AllpassChain::process(float input, const float (&coefficients)[kAllpassStages]) noexcept
{
    for (int i = 0; i < kAllpassStages; ++i)
    {
        const float c = coefficients[i];
        const float v = input - c * state[i];
        input = c * v + state[i];
        state[i] = v;
    }
    return input;
}

float ConcertHall::Decimator::process(float even, float odd) noexcept
{
    const float a = kEmphasis * even + previousOdd;
    previousOdd = odd;
    const float pathAOut = pathA.process(a, kPathA);
    const float pathBOut = pathB.process(delayedPathB, kPathB);
    delayedPathB = kEmphasis * odd + even;
    return (pathAOut + pathBOut) * 0.5f;
}

float ConcertHall::OutputFilter::process(float input) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = kOutputSections[i];
        const float y = c.b0 * input + state[i];
        state[i] = c.b1 * input - c.a * y;
        input = y;
    }
    return input * kOutputGain;
}

ConcertHall::ConcertHall()
    : line(kLineSize), inDelayLeft(kInputDelaySize), inDelayRight(kInputDelaySize), holdRingA(kHoldRingSize),
      holdRingB(kHoldRingSize)
{
    decaySeconds = 0.2f + 69.8f * static_cast<float>(shapedControl(0.42048031f, kDecayCurve));
    updateShelf();
}

void ConcertHall::clear() noexcept
{
    for (auto* memory : {&line, &inDelayLeft, &inDelayRight, &holdRingA, &holdRingB})
        std::fill(memory->begin(), memory->end(), 0.0f);

    writeIndex = inIndexLeft = inIndexRight = holdIndex = 0;
    left = Side{};
    right = Side{};
}

void ConcertHall::setDecay(float control) noexcept
{
    const double shaped = shapedControl(clampControl(control), kDecayCurve);
    decaySeconds = static_cast<float>(0.2 + 69.8 * shaped);
    gHigh = loopGainForDecay(decaySeconds);
    gLow = loopGainForDecay(decaySeconds * kLowBandDecayRatio);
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
    shelfA = -(1.0f - k) / (1.0f + k);
    shelfB0 = (1.0f + kg) / (1.0f + k);
    shelfB1 = (1.0f - kg) / (1.0f + k);
}

float ConcertHall::loopNode(float fromLine, float input, Side& side) noexcept
{
    const float low = kSplitInput * fromLine + side.splitState;
    side.splitState = kSplitFeedback * low;
    const float t = (fromLine - low) * gHigh + low * gLow + input;
    const float y = shelfB0 * t + side.shelfState;
    side.shelfState = shelfB1 * t + shelfA * y;
    return y;
}

void ConcertHall::runLoopStep(float inputLeft, float inputRight, float& tapLeft, float& tapRight) noexcept
{
    inDelayLeft[static_cast<uint32_t>(inIndexLeft)] = inputLeft;
    inDelayRight[static_cast<uint32_t>(inIndexRight)] = inputRight;
    const float delayedLeft = inDelayLeft[static_cast<uint32_t>(inIndexLeft + kInputDelaySteps) & kInputMask];
    const float delayedRight =
        inDelayRight[static_cast<uint32_t>(inIndexRight + kInputDelaySteps) & kInputMask];

    const float node1 = loopNode(at(mode.node1Read), delayedLeft, left);
    at(mode.node1Write) = node1;
    const float node2 = loopNode(at(mode.node2Read), delayedRight, right);
    at(mode.node2Write) = node2;

    // The two lattice forms give the same response but leave different values in the line, which
    // the taps see: each group keeps its own form.
    for (int j = 0; j < kMode0.numAllpassA; ++j)
    {
        const float c = mode.allpassACoefficient[j];
        float& in = at(mode.allpassAIn[j]);
        float& out = at(mode.allpassAOut[j]);
        const float v = out + c * in;
        out = v;
        in = in - c * v;
    }
    for (int j = 0; j < kMode0.numAllpassB; ++j)
    {
        const float c = mode.allpassBCoefficient[j];
        float& in = at(mode.allpassBIn[j]);
        float& out = at(mode.allpassBOut[j]);
        const float u = in - c * out;
        in = u;
        out = out + c * u;
    }

    tapLeft = kTapWeights[0] * at(mode.leftTaps[0]) + kTapWeights[1] * at(mode.leftTaps[1]) +
              kTapWeights[2] * at(mode.leftTaps[2]) + kTapWeights[3] * at(mode.leftTaps[3]);
    tapRight = kTapWeights[0] * at(mode.rightTaps[0]) + kTapWeights[1] * at(mode.rightTaps[1]) +
               kTapWeights[2] * at(mode.rightTaps[2]) + kTapWeights[3] * at(mode.rightTaps[3]);

    writeIndex = static_cast<int>(static_cast<uint32_t>(writeIndex - 1) & kLineMask);
    inIndexLeft = static_cast<int>(static_cast<uint32_t>(inIndexLeft - 1) & kInputMask);
    inIndexRight = static_cast<int>(static_cast<uint32_t>(inIndexRight - 1) & kInputMask);
}

void ConcertHall::advanceHoldStages() noexcept
{
    // Each ring gives back what it took one step earlier: one extra step of delay at the output ends
    // of the innermost nested all-passes.
    const uint32_t now = static_cast<uint32_t>(holdIndex);
    const uint32_t previous = (now + 1) & kHoldMask;
    float& holdA = at(mode.allpassBOut[4]);
    holdRingA[now] = holdA;
    holdA = holdRingA[previous];
    float& holdB = at(mode.allpassBOut[9]);
    holdRingB[now] = holdB;
    holdB = holdRingB[previous];
    holdIndex = static_cast<int>((now - 1) & kHoldMask);
}

void ConcertHall::renderPair(Side& side, float tap, float* out) noexcept
{
    const float even = side.interpolator.pathA.process(tap, kPathA);
    const float odd = side.interpolator.pathB.process(tap, kPathB);
    out[0] = side.outputFilter.process(even);
    out[1] = side.outputFilter.process(odd);
}

void ConcertHall::processPairs(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               int frames) noexcept
{
    for (int k = 0; k < frames; ++k)
    {
        const int first = 2 * k;
        const float decimatedLeft = left.decimator.process(inLeft[first], inLeft[first + 1]);
        const float decimatedRight = right.decimator.process(inRight[first], inRight[first + 1]);

        float tapLeft, tapRight;
        runLoopStep(decimatedLeft, decimatedRight, tapLeft, tapRight);
        advanceHoldStages();

        renderPair(left, tapLeft, outLeft + first);
        renderPair(right, tapRight, outRight + first);
    }
}

} // namespace tolvverb
