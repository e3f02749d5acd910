#pragma once

#include "ArtFont.h"

/**
    The background: the ocean the console floats in (gradient, caustics, light shafts, particles),
    the frosted-glass panels of the waves and space sections, the dark console deck under the knobs
    and faders, the taskbar's pictures, and every caption. Drawn in design space.
*/
class BackgroundArt
{
public:
    explicit BackgroundArt(const ArtFont& font) : font(font) {}

    /** Draws the whole background into `image`, which covers the 1920 x 1080 design space. */
    void paint(juce::Image& image) const;

    /** The frosted-glass panel of the waves section (left) or the space section (right). */
    static juce::Rectangle<float> glassPanel(bool right);

    /** The dark deck under the knob row and the input, mix and output faders. */
    static juce::Rectangle<float> consoleDeck();

    static constexpr float designWidth = 1920.0f, designHeight = 1080.0f;

private:
    void paintWater(juce::Graphics& g) const;
    void paintCaustics(juce::Image& image) const;
    void paintLightShafts(juce::Graphics& g) const;
    void paintParticles(juce::Graphics& g) const;
    void paintGlassPanels(juce::Graphics& g) const;
    void paintConsoleDeck(juce::Graphics& g) const;
    void paintKnobWells(juce::Graphics& g) const;
    void paintChoiceTicks(juce::Graphics& g) const;
    void paintTaskbar(juce::Graphics& g) const;
    void paintCaptions(juce::Graphics& g) const;
    void paintWordmark(juce::Graphics& g) const;
    bool isQuiet(juce::Point<float> point) const;

    const ArtFont& font;
};
