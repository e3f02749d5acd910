/*
 * Builds the host's parameters and maps a depth percentage to a cutoff frequency. createLayout()
 * makes its float parameters through makeFloat(), directly or by way of the percent, gain and rate
 * helpers, so each gets a range guarded against non-finite values and a formatter. Choices and the
 * on switch are built without either.
 */
#include "ParameterTable.h"

#include "ParameterFormatters.h"
#include "ParameterIDs.h"

#include <cmath>

namespace
{

using Formatter = juce::String (*)(float);

/** The same range, except that a value that is not a finite number (a host may send NaN) becomes
    `fallback` instead of passing through every conversion into the parameter. */
juce::NormalisableRange<float> refusingNonFinite(const juce::NormalisableRange<float>& plain, float fallback)
{
    // The lambdas keep their own copy of `plain`, so they stay valid after this call, and they
    // ignore the start and end passed in because the copy holds both. Only the snapping function
    // tests for finiteness.
    juce::NormalisableRange<float> guarded{
        plain.start, plain.end,
        [plain](float, float, float proportion) { return plain.convertFrom0to1(proportion); },
        [plain](float, float, float value) { return plain.convertTo0to1(value); },
        [plain, fallback](float, float, float value)
        { return std::isfinite(value) ? plain.snapToLegalValue(value) : fallback; }};
    // Hosts read the steps and the skew from these.
    guarded.interval = plain.interval;
    // This does not bend the value twice: given conversion functions, JUCE uses them instead of
    // its own skew formula.
    guarded.skew = plain.skew;
    return guarded;
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat(const juce::String& id, const juce::String& name,
                                                     juce::NormalisableRange<float> range, float defaultValue,
                                                     Formatter formatter)
{
    // The default doubles as the guard's fallback, so snapping a NaN for the mix gives 100.
    return std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{id, 1}, name, refusingNonFinite(range, defaultValue), defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction([formatter](float value, int)
                                                                          { return formatter(value); }));
}

std::unique_ptr<juce::AudioParameterFloat> makePercent(const juce::String& id, const juce::String& name,
                                                       float start, float defaultValue)
{
    // Steps are finer than the text: 33.33 is a legal value but reads "33.3 %".
    return makeFloat(id, name, {start, 100.0f, 0.01f, 1.0f}, defaultValue, fmtPercent);
}

std::unique_ptr<juce::AudioParameterFloat> makeGain(const juce::String& id, const juce::String& name)
{
    return makeFloat(id, name, {-24.0f, 24.0f, 0.01f, 1.0f}, 0.0f, fmtGainInf);
}

std::unique_ptr<juce::AudioParameterFloat> makeRate(const juce::String& id, const juce::String& name,
                                                    float defaultValue)
{
    // The skew gives slow rates more of the control's travel: the midpoint is 0.01 + 19.99 *
    // 0.5^(1/0.3), about 2 Hz, not 10 Hz.
    return makeFloat(id, name, {0.01f, 20.0f, 0.001f, 0.3f}, defaultValue, fmtFreq);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice(const juce::String& id, const juce::String& name,
                                                       const juce::StringArray& items, int defaultIndex)
{
    // The value is the item's index, and states store it, so reordering items or inserting one
    // before others changes what saved sessions mean.
    return std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{id, 1}, name, items, defaultIndex);
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ParameterTable::createLayout()
{
    // The order of these entries is the host's order and has to stay the same as in kAllParamIDs.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(
        std::make_unique<juce::AudioParameterBool>(juce::ParameterID{onID, 1}, onName, true),
        makeGain(inputID, inputName), makePercent(mixID, mixName, 0.0f, 100.0f),
        makeGain(outputID, outputName),
        makeChoice(wavesModeID, wavesModeName, {"Deep", "Low", "Medium", "Light"}, 2),
        makeRate(wavesRateID, wavesRateName, 0.4f), makePercent(wavesDepthID, wavesDepthName, 0.0f, 50.0f),
        makePercent(wavesFeedbackID, wavesFeedbackName, 0.0f, 0.0f),
        makePercent(wavesSpreadID, wavesSpreadName, 0.0f, 50.0f),
        makePercent(depthID, depthName, 0.0f, 80.0f), makePercent(resonanceID, resonanceName, 0.0f, 30.0f),
        makeChoice(slopeID, slopeName, {"12 dB/oct", "24 dB/oct", "48 dB/oct"}, 1),
        makeChoice(lfoShapeID, lfoShapeName, {"Sine", "Triangle", "Saw", "Square", "Random"}, 0),
        makeRate(lfoRateID, lfoRateName, 0.25f), makePercent(lfoDepthID, lfoDepthName, 0.0f, 50.0f),
        makeChoice(spaceModeID, spaceModeName, {"Short", "Standard", "Medium", "Long", "Deep", "Extra Long"},
                   2),
        makeFloat(preDelayID, preDelayName, {0.0f, 250.0f, 0.1f, 1.0f}, 0.0f, fmtMs),
        makePercent(dampID, dampName, 0.0f, 50.0f), makePercent(toneID, toneName, -100.0f, 40.0f),
        makePercent(wetID, wetName, 0.0f, 35.0f));
    return layout;
}

float ParameterTable::depthCutoffHz(float depthPercent)
{
    constexpr float kShallowestCutoffHz = 14000.0f, kCutoffRatioOverFullDepth = 0.0014285714f;
    // The ratio is 20 / 14000, so 50 percent gives 14000 * sqrt(0.00142857), about 529 Hz. The
    // input is not clamped here.
    return kShallowestCutoffHz * std::pow(kCutoffRatioOverFullDepth, depthPercent * 0.01f);
}
