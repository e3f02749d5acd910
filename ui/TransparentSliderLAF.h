#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of every control, rotary or linear: nothing at all. The slider stays a working hit area
    while its filmstrip, drawn by the editor underneath, shows where it stands.
*/
class TransparentSliderLAF : public juce::LookAndFeel_V4
{
public:
    // A slider paints through one of these two calls and nothing else.
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
};
