#pragma once

#include "SpareLayers.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

class LateQuarters;

/**
    The editor's pictures: background, glow, the states of the preset strip's compare bar, and for
    each of the 19 controls its 128 frames split over four quarter strips, plus a shadow strip for
    the linear controls.

    A plain value: copies share the pixels. A set is filled once (see FilmstripDecoder) and then only
    read: editors share it as a const object (see SharedImageSet), and each editor keeps the frame
    its controls show itself.

    Every picture exists in a standard resolution, sharp in a window at its default size on an
    ordinary screen, and may exist in a high one, named with "@2x" before ".png", for screens that
    show two or more physical pixels per logical one.
*/
class FilmstripImageSet
{
public:
    static constexpr int numControls = 19;
    static constexpr int numQuarters = 4;
    static constexpr int framesPerControl = 128;

    using Quarters = std::array<juce::Image, numQuarters>;

    /** Which of the two picture sets to decode. */
    enum class Resolution
    {
        standard,
        high
    };

    /** The set that draws sharply at `physicalScale` physical pixels per logical pixel: the high one
        above 1.4, where the standard pictures would be visibly stretched. */
    static Resolution resolutionFor(float physicalScale) noexcept;

    /** The file name of a picture: `stem` + ".png", or `stem` + "@2x.png" at the high resolution. */
    static juce::String fileName(const juce::String& stem, Resolution resolution);

    /** Where a control's shadow strip is drawn, in the 1920 x 1080 design space. */
    struct ShadowStripSpec
    {
        int control;
        juce::Rectangle<float> bounds;
    };

    /** The 13 controls that cast a shadow, in drawing order. */
    static const std::array<ShadowStripSpec, 13>& getShadowStripSpecs();

    /** The folder holding the images for a plug-in whose binary is `executable`: a "Resources"
        folder beside the binary (an LV2 bundle's, the standalone's), else the bundle's "Resources"
        folder one level up (a VST3's Contents/Resources), else the binary's folder. */
    static juce::File findResourceFolder(const juce::File& executable);

    /** Quarter strip `quarter` of `control`, from lateQuarters where the set was made without it.
        Any thread. */
    const juce::Image& getQuarter(int control, int quarter) const;

    /** Draws one frame of a control as drawQ() draws it, from getQuarter(). Any thread. */
    void drawControl(juce::Graphics& g, int control, int frame, const juce::Rectangle<float>& area) const;

    /** Draws one frame of a control into `area` (window coordinates).

        Frame f lies in quarter strip f / 32, cell f % 32, each cell a 32nd of the strip's width
        (fractional widths are kept). The whole strip is drawn through a transform that puts the cell
        exactly onto `area`, clipped to `area` rounded to whole pixels; a null quarter draws nothing.

        @param quarters  the first of the control's four quarter strips
    */
    static void drawQ(juce::Graphics& g, const juce::Image* quarters, int frame,
                      const juce::Rectangle<float>& area);

    /** Draws cell `cell` of a strip of `numCells` equal cells side by side into `area`, as drawQ()
        draws a frame; a null strip draws nothing. */
    static void drawCell(juce::Graphics& g, const juce::Image& strip, int numCells, int cell,
                         const juce::Rectangle<float>& area);

    juce::Image baseImage;
    juce::Image glowImage;
    /** The compare bar of the preset strip in each of its states (TaskbarLayout::CompareState). */
    juce::Image taskbarStates;

    /** The layers a closed window painted from these pictures, for the next window; freed with the
        set, and shared by its copies. */
    std::shared_ptr<SpareLayers> spareLayers = std::make_shared<SpareLayers>();
    /** Each control's four quarter strips, null where the set was made without one and
        lateQuarters holds it: getQuarter() finds every one. */
    std::array<Quarters, numControls> strips;
    std::array<Quarters, numControls> shadowStrips;
    /** The quarter strips the set was made without, decoded when first asked for; shared by the
        set's copies as its pixels are. Null for a set made whole. */
    std::shared_ptr<LateQuarters> lateQuarters;

    /** The quarter strip that shows `frame`. */
    static int quarterOf(int frame) noexcept;
};

/** The area the glow image is stretched over, in design space. */
inline const juce::Rectangle<float> kGlowDesignBounds{112.0f, 85.0f, 1696.0f, 931.0f};
