/*
 * Empties the rotary and linear slider painting, while mouse and value handling stay in
 * juce::Slider, untouched by the look.
 */
#include "TransparentSliderLAF.h"

void TransparentSliderLAF::drawRotarySlider(juce::Graphics&, int, int, int, int, float, float, float,
                                            juce::Slider&)
{
}

void TransparentSliderLAF::drawLinearSlider(juce::Graphics&, int, int, int, int, float, float, float,
                                            juce::Slider::SliderStyle, juce::Slider&)
{
}
