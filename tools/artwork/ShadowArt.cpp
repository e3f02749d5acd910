/*
 * Paints a soft elliptical shadow for one frame of a control. Size and position come from
 * ControlArt's thumb geometry, so the shadow follows whatever moves the thumb; subtracting the
 * shadow's own position turns design space into the cell's space.
 */
#include "ShadowArt.h"

#include "ControlArt.h"

void ShadowArt::paintFrame(juce::Image& cell, const FilmstripImageSet::ShadowStripSpec& shadow,
                           const SliderSpec& control, int frame)
{
    juce::Graphics g(cell);
    g.addTransform(juce::AffineTransform::scale((float)cell.getWidth() / shadow.bounds.getWidth(),
                                                (float)cell.getHeight() / shadow.bounds.getHeight()));

    const auto thumb = ControlArt::thumbSize(control);
    // Light falls from above: the pool sits a little below the thumb and spreads beyond it.
    const auto centre = ControlArt::thumbCentre(control, frame) - shadow.bounds.getPosition() +
                        juce::Point<float>(1.0f, thumb.y * 0.22f);
    const auto radius = thumb.y * 0.95f;
    const auto pool = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre({0.0f, 0.0f});

    juce::ColourGradient fade(juce::Colours::black.withAlpha(0.42f), 0.0f, 0.0f,
                              juce::Colours::black.withAlpha(0.0f), radius, 0.0f, true);
    fade.addColour(0.45, juce::Colours::black.withAlpha(0.24f));
    // Squeezes the circle to the thumb's shape: its half-width becomes 0.95 * 1.1 = 1.045 thumb
    // widths. The gradient is stretched with it and fades out exactly at the edge.
    g.addTransform(juce::AffineTransform::scale(thumb.x / thumb.y * 1.1f, 1.0f).translated(centre));
    g.setGradientFill(fade);
    g.fillEllipse(pool);
}
