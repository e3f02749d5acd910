#pragma once

#include "ArtFont.h"

/**
    Writes the editor's complete picture set into a resource folder: "Ondrel_Base.png",
    "Ondrel_Glow.png" and, in "Filmstrips", the four quarter strips of every control and of every
    shadow, all drawn from the control table and the shadow table.

    Each kind of picture has its own pixel scale (pixels per design unit), chosen so the set is
    crisp in the default 1152-wide window while staying quick to decode: the soft shadows and glow
    are small and stretched, the background matches the largest window.
*/
class ArtworkGenerator
{
public:
    explicit ArtworkGenerator(const ArtFont& font) : font(font) {}

    /** Writes all 130 files; false if any could not be written. */
    bool writeAll(const juce::File& resourceFolder) const;

    static constexpr float backgroundScale = 1.0f;
    static constexpr float glowScale = 0.25f;
    static constexpr float controlScale = 0.6f;
    static constexpr float logoScale = 0.5f;
    static constexpr float shadowScale = 0.1f;

    /** The cell size of a strip covering `bounds` at `scale` pixels per design unit. */
    static juce::Point<int> cellSize(juce::Rectangle<float> bounds, float scale);

private:
    bool writeBackground(const juce::File& folder) const;
    bool writeGlow(const juce::File& folder) const;
    bool writeControls(const juce::File& stripFolder) const;
    bool writeShadows(const juce::File& stripFolder) const;

    const ArtFont& font;
};
