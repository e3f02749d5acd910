/*
 * Holds the table that ties each control's parameter ID to its kind, name, bounds, label position
 * and colour. Two row builders fill in what rows of a kind share, and getSliderSpecs hands out the
 * one finished table.
 */
#include "ControlTable.h"

#include "ParameterIDs.h"

namespace
{
// Colours are ARGB; the leading FF makes them opaque.
constexpr juce::uint32 kDarkText = 0xFF202020;
constexpr juce::uint32 kLightText = 0xFFE6E9EF;

// The label starts out with the slider's own x and width, so a row gives only its y; getLabelBox
// narrows it later.
SliderSpec linearRow(const juce::String& id, const char* name, juce::Rectangle<float> bounds, float labelY,
                     juce::uint32 colour)
{
    return {id, SliderSpec::linear, name, bounds, bounds.getX(), labelY, bounds.getWidth(), colour};
}

SliderSpec rotaryRow(const juce::String& id, const char* name, juce::Rectangle<float> bounds, float labelY)
{
    return {id, SliderSpec::rotary, name, bounds, bounds.getX(), labelY, bounds.getWidth(), kLightText};
}
} // namespace

juce::Rectangle<float> SliderSpec::getLabelBox() const
{
    // A linear label keeps the right edge of its slider: for Slider_1 that is 215 + 345 = 560, and
    // the box starts linearLabelWidth to the left of it.
    if (kind == linear)
        return {labelX + labelWidth - linearLabelWidth, labelY, linearLabelWidth, labelHeight};
    return {labelX, labelY, labelWidth, labelHeight};
}

const std::array<SliderSpec, kNumControls>& getSliderSpecs()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    // Surplus rows over kNumControls do not compile, but missing ones would leave default entries
    // at the end.
    static const std::array<SliderSpec, kNumControls> entries{{
        linearRow(wavesModeID, "Slider_1", {215, 348, 345, 24}, 374, kDarkText),
        linearRow(wavesRateID, "Slider_2", {215, 427, 345, 23}, 452, kDarkText),
        linearRow(wavesDepthID, "Slider_3", {215, 505, 345, 24}, 531, kDarkText),
        linearRow(wavesFeedbackID, "Slider_4", {215, 584, 345, 23}, 609, kDarkText),
        linearRow(wavesSpreadID, "Slider_5", {215, 662, 345, 24}, 688, kDarkText),
        rotaryRow(depthID, "Logo", {743, 220, 434, 417}, 640),
        rotaryRow(resonanceID, "Knob_1", {552, 748, 102, 101}, 850),
        rotaryRow(slopeID, "Knob_2", {731, 748, 101, 102}, 850),
        rotaryRow(lfoShapeID, "Knob_3", {909, 748, 102, 102}, 850),
        rotaryRow(lfoRateID, "Knob_4", {1088, 748, 101, 102}, 850),
        rotaryRow(lfoDepthID, "Knob_5", {1266, 748, 102, 101}, 850),
        linearRow(spaceModeID, "Slider_6", {1360, 348, 345, 24}, 374, kDarkText),
        linearRow(preDelayID, "Slider_7", {1360, 427, 345, 23}, 452, kDarkText),
        linearRow(dampID, "Slider_8", {1360, 505, 345, 24}, 531, kDarkText),
        linearRow(toneID, "Slider_9", {1360, 584, 345, 23}, 609, kDarkText),
        linearRow(wetID, "Slider_10", {1360, 662, 345, 24}, 688, kDarkText),
        linearRow(inputID, "Slider_In", {361, 924, 250, 44}, 970, kLightText),
        linearRow(mixID, "Slider_Mix", {726, 924, 468, 44}, 970, kLightText),
        linearRow(outputID, "Slider_Out", {1309, 924, 251, 44}, 970, kLightText),
    }};
    return entries;
}
