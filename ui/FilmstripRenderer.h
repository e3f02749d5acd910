#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>
#include <vector>

/**
    The editor's picture set: background, glow, and for each of the 19 controls its 128 frames
    split over four quarter strips, plus a shadow strip for the linear controls.

    The processor loads the images once; editors share them by reference count.
*/
class FilmstripRenderer
{
public:
    static constexpr int numControls = 19;
    static constexpr int numQuarters = 4;

    /** Where a control's shadow strip is drawn, in the 1920 x 1080 design space. */
    struct ShadowStripSpec
    {
        int control;
        juce::Rectangle<float> bounds;
    };

    /** The 13 controls that cast a shadow, in drawing order. */
    static const std::array<ShadowStripSpec, 13>& getShadowStripSpecs();

    /** The folder holding the images for a plug-in whose binary is `executable`: the bundle's
        "Resources" folder, else a "Resources" folder beside the binary, else the binary's folder. */
    static juce::File findResourceFolder(const juce::File& executable);

    /** Loads every image from `resourceFolder`, decoding on up to four cores; a missing or
        undecodable file leaves a null image. */
    void loadImages(const juce::File& resourceFolder);

    /** Shares all images of `other`; the frame indices stay as they are. */
    void copyImagesFrom(const FilmstripRenderer& other);

    /** Draws one frame of a control into `area` (window coordinates).

        Frame f lies in quarter strip f / 32, cell f % 32, each cell a 32nd of the strip's width
        (fractional widths are kept). The whole strip is drawn through a transform that puts the cell
        exactly onto `area`, clipped to `area` rounded to whole pixels; a null quarter draws nothing.

        @param quarters  the first of the control's four quarter strips
    */
    static void drawQ(juce::Graphics& g, const juce::Image* quarters, int frame,
                      const juce::Rectangle<float>& area);

    juce::Image baseImage;
    juce::Image glowImage;
    std::array<std::array<juce::Image, numQuarters>, numControls> strips;
    std::array<std::array<juce::Image, numQuarters>, numControls> shadowStrips;
    std::array<int, numControls> frameIndex{};

private:
    /** Each image slot with the file loadImages() reads into it. */
    std::vector<std::pair<juce::Image*, juce::File>> listImageFiles(const juce::File& resourceFolder);
};

/** The area the glow image is stretched over, in design space. */
inline const juce::Rectangle<float> kGlowDesignBounds{112.0f, 85.0f, 1696.0f, 931.0f};
