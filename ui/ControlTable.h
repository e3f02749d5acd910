#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    One row of the editor's control table: which parameter a control drives, how it is drawn,
    where it sits and where its value label goes. All geometry is in the 1920 x 1080 design space.

    The row index is the control index used everywhere in the editor: its sliders, attachments,
    labels and frame indices, and the image set's strips. The artwork generator draws from the same
    table, so the pictures and the invisible controls above them can never drift apart.
*/
struct SliderSpec
{
    enum Kind
    {
        rotary = 0,
        linear = 1
    };

    /** The parameter's ID constant (see ParameterIDs.h). */
    const juce::String& paramID;
    /** linear (horizontal) or rotary. */
    int kind;
    /** Control name and the stem of its image file names, e.g. "Slider_1". */
    const char* name;
    /** The control's rectangle. */
    juce::Rectangle<float> bounds;
    /** The row the value label sits in; see getLabelBox(). */
    float labelX, labelY, labelWidth;
    /** Colour of the value text: dark on the light glass panels, light on dark ground. */
    juce::uint32 labelColour;

    /** The value label's box: the right-hand 120 units of the row for a linear control, the whole
        row for a rotary one; 26 units high. */
    juce::Rectangle<float> getLabelBox() const;

    static constexpr float labelHeight = 26.0f;
    static constexpr float linearLabelWidth = 120.0f;
};

constexpr int kNumControls = 19;

/** The 19 controls in table order. */
const std::array<SliderSpec, kNumControls>& getSliderSpecs();
