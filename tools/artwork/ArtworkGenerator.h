#pragma once

#include "ArtFont.h"
#include "FilmstripImageSet.h"

/**
    Writes the editor's complete picture set into a resource folder: "Ondrel_Base.png",
    "Ondrel_Glow.png", "Taskbar_States.png" (the compare bar's states) and, in "Filmstrips", the four quarter
   strips of every control and of every shadow, all drawn from the control table and the shadow table.

    Each kind of picture has its own pixel scale (pixels per design unit), chosen so the set is
    crisp in the default 1152-wide window while staying quick to decode: the controls and the
    porthole's light are drawn one pixel to one screen pixel there, the soft shadows and glow are
    small and stretched, the background matches the largest window.

    The high-resolution set ("@2x" names) is drawn for the default window at two physical pixels per
    logical one, 2304 x 1294 pixels: the background, the compare bar's states and the controls at one pixel
   per screen pixel, the porthole's light a little below that to keep the decoded set under 256 MB. The
   shadows and the glow have no edges to sharpen, so that set has none of its own: the standard ones serve.
*/
class ArtworkGenerator
{
public:
    explicit ArtworkGenerator(const ArtFont& font) : font(font) {}

    /** Writes the 131 files of the standard set and the 78 of the high-resolution one; false if any
        could not be written. */
    bool writeAll(const juce::File& resourceFolder) const;

    /** Pixels per design unit of the pictures drawn at both resolutions. */
    struct Scales
    {
        float background, control, logo;
    };

    static constexpr Scales standardScales{1.0f, 0.6f, 0.6f};
    static constexpr Scales highScales{1.2f, 1.2f, 1.0f};
    static constexpr float glowScale = 0.25f;
    static constexpr float shadowScale = 0.07f;

    /** The cell size of a strip covering `bounds` at `scale` pixels per design unit. */
    static juce::Point<int> cellSize(juce::Rectangle<float> bounds, float scale);

private:
    using Resolution = FilmstripImageSet::Resolution;

    bool writeBackground(const juce::File& folder, Resolution resolution) const;
    bool writeTaskbarStates(const juce::File& folder, Resolution resolution) const;
    bool writeGlow(const juce::File& folder) const;
    bool writeControls(const juce::File& stripFolder, Resolution resolution) const;
    bool writeShadows(const juce::File& stripFolder) const;

    static const Scales& scalesOf(Resolution resolution);

    const ArtFont& font;
};
