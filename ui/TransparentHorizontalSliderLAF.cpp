/*
 * Blanks the painting of linear sliders only: a rotary slider given this look still gets the stock
 * LookAndFeel_V4 dial, as drawRotarySlider is not overridden.
 */
#include "TransparentHorizontalSliderLAF.h"

void TransparentHorizontalSliderLAF::drawLinearSlider(juce::Graphics&, int, int, int, int, float, float,
                                                      float, juce::Slider::SliderStyle, juce::Slider&)
{
}

// The empty drawLinearSlider never calls this or the thumb method; both matter only to direct
// callers.
void TransparentHorizontalSliderLAF::drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float,
                                                                float, float, juce::Slider::SliderStyle,
                                                                juce::Slider&)
{
}

void TransparentHorizontalSliderLAF::drawLinearSliderThumb(juce::Graphics&, int, int, int, int, float, float,
                                                           float, juce::Slider::SliderStyle, juce::Slider&)
{
}
