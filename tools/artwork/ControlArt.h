#pragma once

#include "ArtFont.h"
#include "ControlLook.h"

/**
    Draws one frame of a linear control or a knob, in the control's own design units (its bounds
    moved to the origin). The moving parts follow the frame: a linear control's thumb and fill, a
    knob's pointer and lit arc.
*/
class ControlArt
{
public:
    /** Draws frame `frame` (0..127) of the control `entry` describes into `cell`, scaled to the cell's size.
     */
    static void paintFrame(juce::Image& cell, const SliderSpec& entry, int frame);

    /** The thumb's centre at a frame, in design space: what the shadows follow. */
    static juce::Point<float> thumbCentre(const SliderSpec& entry, int frame);

    /** The thumb's size in design units. */
    static juce::Point<float> thumbSize(const SliderSpec& entry);

    /** The x range the thumb's centre travels over, in design space. */
    static juce::Range<float> travel(const SliderSpec& entry);

    /** A knob's angle at a proportion of its travel: a 270 degree sweep, 0 pointing up. */
    static float knobAngle(float proportion);

    /** True for the input, mix and output faders on the dark console, false for the glass rows. */
    static bool isConsoleFader(const SliderSpec& entry);

private:
    /** Where the parts of a linear control go at a frame, in its own design units. */
    struct LinearLayout
    {
        float centreY;
        juce::Point<float> thumbSize;
        juce::Range<float> travel;
        juce::Point<float> thumbCentre;
    };

    static LinearLayout layoutOf(const SliderSpec& entry, int frame);
    static void paintLinear(juce::Graphics& g, const SliderSpec& entry, int frame);
    static void paintFader(juce::Graphics& g, const SliderSpec& entry, int frame);
    static void paintKnob(juce::Graphics& g, const SliderSpec& entry, int frame);
    static void paintWaveform(juce::Graphics& g, juce::Rectangle<float> area, int shape);
    static juce::Range<float> filledRange(const SliderSpec& entry, int frame);
};
