/*
 * Holds the caption, item count and fill origin of each control, looked up by parameter ID, and
 * converts between a choice's items and the strip's frames. The table is built on first use and
 * then shared, so the references handed out stay valid.
 */
#include "ControlLook.h"

#include "ParameterIDs.h"

#include <map>

namespace
{
// Item counts mirror the processor's choice parameters; the artwork generator is built without the
// plug-in's code so that editing the engine never redraws the pictures.
const std::map<juce::String, ControlLook>& looksByParameter()
{
    static const std::map<juce::String, ControlLook> looks{
        {wavesModeID, {wavesModeName, 4, false}},
        {wavesRateID, {wavesRateName, 0, false}},
        {wavesDepthID, {wavesDepthName, 0, false}},
        {wavesFeedbackID, {wavesFeedbackName, 0, false}},
        {wavesSpreadID, {wavesSpreadName, 0, false}},
        {depthID, {depthName, 0, false}},
        {resonanceID, {resonanceName, 0, false}},
        {slopeID, {slopeName, 3, false}},
        {lfoShapeID, {lfoShapeName, 5, false}},
        {lfoRateID, {lfoRateName, 0, false}},
        {lfoDepthID, {lfoDepthName, 0, false}},
        {spaceModeID, {spaceModeName, 6, false}},
        {preDelayID, {preDelayName, 0, false}},
        {dampID, {dampName, 0, false}},
        {toneID, {toneName, 0, true}},
        {wetID, {wetName, 0, false}},
        {inputID, {inputName, 0, true}},
        {mixID, {mixName, 0, false}},
        {outputID, {outputName, 0, true}},
    };
    return looks;
}
} // namespace

const ControlLook& ControlLook::of(const SliderSpec& entry)
{
    // at() throws for an ID without a row, so a new control needs an entry in the table before it
    // can be drawn.
    return looksByParameter().at(entry.paramID);
}

int ControlLook::frameOfItem(int item) const
{
    // Needs at least two items, because of the divisor. Four items give frames 0, 42, 85 and 127,
    // the last clamped from 128; itemAtFrame rounds these back to 0, 1, 2 and 3.
    const double normalised = (double)item / (double)(choiceItems - 1);
    return juce::jlimit(0, 127, (int)(normalised * 128.0));
}

int ControlLook::itemAtFrame(int frame) const
{
    return juce::roundToInt(proportionOfFrame(frame) * (float)(choiceItems - 1));
}
