/*
 * Checks the value-to-text formatters on their own, then the parameter set of a real processor:
 * its order, defaults, ranges, text parsing and the engine settings derived from it. The processor
 * tests write through the parameter objects, as a host or a typed value would, and read back plain
 * values or the settings the processor has recomputed. GoogleTest builds a new fixture, and so a
 * new processor, for each of them, so they start from the defaults and can run in any order.
 */
#include "ParameterFormatters.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct FormatterCase
{
    juce::String (*formatter)(float);
    float value;
    const char* expected;
};

class ProcessorParameters : public ::testing::Test
{
protected:
    // The ID must exist in the layout: getParameter returns null for an unknown one, and the
    // result is dereferenced unchecked.
    juce::RangedAudioParameter& parameter(const juce::String& id)
    {
        return *processor.apvts.getParameter(id);
    }

    // The raw value is in the parameter's own units, such as 35 for 35 %, or the item index for a
    // choice, not the host's 0 to 1.
    float valueOf(const juce::String& id) { return processor.apvts.getRawParameterValue(id)->load(); }

    void setFromText(const juce::String& id, const juce::String& text)
    {
        auto& p = parameter(id);
        // getValueForText gives a normalised value, which is what setValueNotifyingHost takes, so
        // the text passes through the parameter's own parsing, limits and snapping.
        p.setValueNotifyingHost(p.getValueForText(text));
    }

    TLOndrelUnderwaterEffectAudioProcessor processor;
};
} // namespace

TEST(ParameterFormatters, FollowTheirTextRules)
{
    // The rows sit on both sides of each change of format: -24 dB reads as -inf but -23.99 dB as a
    // number, and 0.05 % collapses to "0 %" while 0.06 % rounds up to "0.1 %".
    const FormatterCase cases[] = {
        {fmtGainInf, -24.0f, "-inf dB"},
        {fmtGainInf, -23.99f, "-23.99 dB"},
        {fmtGainInf, 0.0f, "0 dB"},
        {fmtGainInf, 0.004f, "0 dB"},
        {fmtGainInf, 12.5f, "12.50 dB"},
        {fmtPercent, 0.05f, "0 %"},
        {fmtPercent, -0.05f, "0 %"},
        {fmtPercent, 0.06f, "0.1 %"},
        {fmtPercent, -40.0f, "-40.0 %"},
        {fmtPercent, 100.0f, "100.0 %"},
        {fmtFreq, 0.4f, "0.40 Hz"},
        {fmtFreq, 20.0f, "20.00 Hz"},
        {fmtFreq, 0.01f, "0.01 Hz"},
        {fmtFreq, 100.0f, "100 Hz"},
        {fmtFreq, 123.456f, "123.456 Hz"},
        {fmtFreq, 1500.0f, "1.50 kHz"},
        {fmtMs, 0.0f, "0 ms"},
        {fmtMs, 12.3f, "12.3 ms"},
        {fmtMs, 250.0f, "250 ms"},
        {fmtMs, 1500.0f, "1.50 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.formatter(c.value), juce::String(c.expected)) << "value " << c.value;
}

TEST_F(ProcessorParameters, ListsTwentyParametersInLayoutOrderWithNamesAndDefaults)
{
    struct Expected
    {
        const juce::String& id;
        // The literal "Reverb Mode" becomes a temporary String; brace initialisation of the
        // aggregate keeps it alive as long as the array.
        const juce::String& name;
        const char* defaultText;
    };
    const Expected expected[] = {
        {onID, onName, "On"},
        {inputID, inputName, "0 dB"},
        {mixID, mixName, "100.0 %"},
        {outputID, outputName, "0 dB"},
        {wavesModeID, wavesModeName, "Medium"},
        {wavesRateID, wavesRateName, "0.40 Hz"},
        {wavesDepthID, wavesDepthName, "50.0 %"},
        {wavesFeedbackID, wavesFeedbackName, "0 %"},
        {wavesSpreadID, wavesSpreadName, "50.0 %"},
        {depthID, depthName, "80.0 %"},
        {resonanceID, resonanceName, "30.0 %"},
        {slopeID, slopeName, "24 dB/oct"},
        {lfoShapeID, lfoShapeName, "Sine"},
        {lfoRateID, lfoRateName, "0.25 Hz"},
        {lfoDepthID, lfoDepthName, "50.0 %"},
        {spaceModeID, "Reverb Mode", "Medium"},
        {preDelayID, preDelayName, "0 ms"},
        {dampID, dampName, "50.0 %"},
        {toneID, toneName, "40.0 %"},
        {wetID, wetName, "35.0 %"},
    };

    const auto& parameters = processor.getParameters();
    // Stops the test on a mismatch, since the loop indexes the 20 rows by parameter position. A
    // new parameter needs a row at the same place and a new count.
    ASSERT_EQ(parameters.size(), 20);
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), expected[i].id);
        EXPECT_EQ(p->getName(100), expected[i].name);
        EXPECT_EQ(p->getCurrentValueAsText(), juce::String(expected[i].defaultText)) << p->getParameterID();
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_TRUE(p->isAutomatable());
        // The unit is already part of the text, as in "0 dB", so a label would give hosts a second
        // one.
        EXPECT_EQ(p->getLabel(), juce::String());
    }
}

TEST_F(ProcessorParameters, SkewedRatesNormaliseAsDocumented)
{
    // The skew gives slow rates more of the control's travel: 0.25 Hz already sits at 0.265, and
    // the midpoint is only about 2 Hz.
    const auto& range = parameter(wavesRateID).getNormalisableRange();
    EXPECT_NEAR(range.convertTo0to1(0.4f), 0.307f, 0.001f);
    EXPECT_NEAR(range.convertTo0to1(0.25f), 0.265f, 0.001f);
    EXPECT_NEAR(range.convertFrom0to1(0.5f), 1.993f, 0.001f);
    EXPECT_EQ(parameter(lfoRateID).getNormalisableRange().skew, range.skew);
}

TEST_F(ProcessorParameters, TextEntryIgnoresUnitsLimitsAndSnaps)
{
    setFromText(wetID, "35 %");
    EXPECT_FLOAT_EQ(valueOf(wetID), 35.0f);

    setFromText(preDelayID, "300");
    EXPECT_FLOAT_EQ(valueOf(preDelayID), 250.0f);

    // The value snaps to steps of 0.001. The tolerance is far below the 0.00044 between 1.23456
    // and 1.235, so an unsnapped value fails.
    setFromText(wavesRateID, "1.23456 Hz");
    EXPECT_NEAR(valueOf(wavesRateID), 1.235f, 1.0e-5f);

    setFromText(toneID, "-40");
    EXPECT_EQ(parameter(toneID).getCurrentValueAsText(), "-40.0 %");
}

TEST_F(ProcessorParameters, ChoiceItemsKeepTheirStoredOrder)
{
    auto& spaceMode = dynamic_cast<juce::AudioParameterChoice&>(parameter(spaceModeID));
    auto& wavesMode = dynamic_cast<juce::AudioParameterChoice&>(parameter(wavesModeID));
    auto& slope = dynamic_cast<juce::AudioParameterChoice&>(parameter(slopeID));
    auto& lfoShape = dynamic_cast<juce::AudioParameterChoice&>(parameter(lfoShapeID));

    // A choice's plain value is its index, so reordering the items would change what a stored
    // number selects.
    EXPECT_EQ(spaceMode.choices,
              juce::StringArray({"Short", "Standard", "Medium", "Long", "Deep", "Extra Long"}));
    EXPECT_EQ(wavesMode.choices, juce::StringArray({"Deep", "Low", "Medium", "Light"}));
    EXPECT_EQ(slope.choices, juce::StringArray({"12 dB/oct", "24 dB/oct", "48 dB/oct"}));
    EXPECT_EQ(lfoShape.choices, juce::StringArray({"Sine", "Triangle", "Saw", "Square", "Random"}));

    // "Deep" is in both lists, at index 4 here and 0 in the other, so each parameter must search
    // its own items.
    setFromText(spaceModeID, "Deep");
    EXPECT_EQ(spaceMode.getIndex(), 4);
    setFromText(wavesModeID, "Deep");
    EXPECT_EQ(wavesMode.getIndex(), 0);
}

TEST_F(ProcessorParameters, SwitchAcceptsWordsAndNumbers)
{
    // The switch starts on and the expected values alternate, so each text has to flip it; one
    // that was ignored would leave the previous value and fail.
    const std::pair<const char*, float> cases[] = {{"off", 0.0f},  {"YES", 1.0f}, {"false", 0.0f},
                                                   {"true", 1.0f}, {"0", 0.0f},   {"7", 1.0f}};
    for (const auto& [text, expected] : cases)
    {
        setFromText(onID, text);
        EXPECT_EQ(valueOf(onID), expected) << text;
    }
}

TEST_F(ProcessorParameters, AnyChangeRereadsAllEngineSettings)
{
    // Changing "wet" alone must refresh every field, including the depth mapping: depth changes
    // first without telling its listeners.
    parameter(depthID).setValue(0.0f);
    parameter(wetID).setValueNotifyingHost(parameter(wetID).convertTo0to1(70.0f));

    const auto& settings = processor.getEngineSettings();
    EXPECT_FLOAT_EQ(settings.wet, 70.0f);
    // Depth 0 maps to 14000 Hz. Settings still based on the default depth of 80 % would give about
    // 74 Hz.
    EXPECT_FLOAT_EQ(settings.cutoffHz, 14000.0f);
}

TEST_F(ProcessorParameters, DepthMapsExponentiallyOntoCutoff)
{
    // The cutoff is 14000 * (20 / 14000)^(depth / 100), so depth 50 gives the geometric mean of
    // the ends, sqrt(14000 * 20) = 529.15 Hz.
    const std::pair<float, float> cases[] = {{0.0f, 14000.0f}, {50.0f, 529.15f}, {100.0f, 20.0f}};
    for (const auto& [depth, cutoff] : cases)
    {
        parameter(depthID).setValueNotifyingHost(parameter(depthID).convertTo0to1(depth));
        // The tolerance scales with the cutoff, 1.4 Hz at the top and 0.002 Hz at the bottom, to
        // be equally strict along the curve.
        EXPECT_NEAR(processor.getEngineSettings().cutoffHz, cutoff, cutoff * 1.0e-4f) << "depth " << depth;
    }
}

TEST_F(ProcessorParameters, HostSeesOneUnnamedProgram)
{
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // Index 3 is outside the single program, and neither this call nor the rename may leave a
    // trace.
    processor.setCurrentProgram(3);
    processor.changeProgramName(0, "Renamed");
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), juce::String());
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_EQ(processor.getName(), "Ondrel Zivirovudo Effects");
}
