/*
 * Builds the glow overlay from soft elliptical hazes in one colour. paint maps the glow's design
 * rectangle onto the image, then layers two large hazes around one control and a faint one over
 * each linear control.
 */
#include "GlowArt.h"

#include "ArtPalette.h"
#include "FilmstripImageSet.h"
#include "ControlTable.h"

namespace
{
void haze(juce::Graphics& g, juce::Point<float> centre, juce::Point<float> radii, float alpha)
{
    // The gradient is made for a unit circle, which the transform below stretches to the radii.
    // The extra stop at 0.35 drops the alpha early and leaves a long, faint tail.
    juce::ColourGradient fade(ArtPalette::cyan.withAlpha(alpha), 0.0f, 0.0f, ArtPalette::cyan.withAlpha(0.0f),
                              1.0f, 0.0f, true);
    fade.addColour(0.35, ArtPalette::cyan.withAlpha(alpha * 0.45f));
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(radii.x, radii.y).translated(centre));
    g.setGradientFill(fade);
    g.fillEllipse(-1.0f, -1.0f, 2.0f, 2.0f);
}
} // namespace

void GlowArt::paint(juce::Image& image)
{
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::translation(-kGlowDesignBounds.getPosition())
                       .scaled((float)image.getWidth() / kGlowDesignBounds.getWidth(),
                               (float)image.getHeight() / kGlowDesignBounds.getHeight()));

    const auto& entries = getSliderSpecs();
    // The centre comes from a fixed row, so reordering the control table moves both hazes.
    // Together they reach 1 - 0.58 * 0.88, about 0.49 alpha, in the middle.
    const auto logo = entries[5].bounds.getCentre();
    haze(g, logo, {330.0f, 300.0f}, 0.42f);
    haze(g, logo, {760.0f, 430.0f}, 0.12f);

    // A fainter breath over each linear control, so the whole console seems to light up.
    for (const auto& entry : entries)
        if (entry.kind == SliderSpec::linear)
            haze(g, entry.bounds.getCentre(), {entry.bounds.getWidth() * 0.7f, 60.0f}, 0.08f);
}
