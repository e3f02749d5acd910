#pragma once

#include "DesignSpace.h"
#include "FilmstripImageSet.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    The editor's painted layers, kept ready at window size: the composite of black, background, all
    shadows and all control frames, and the glow already scaled to the window.

    A full repaint then copies one image, after one pass that blends the glow into a copy of the
    composite (JUCE's own blending, which the software renderer runs far slower through its
    general image fill). When controls change their frames only
    their areas are composited again, each time through every layer in order (black, background,
    shadows in their table order, controls in table order), so the picture stays exactly what
    drawing the layers one after the other gives.
*/
class EditorLayerCache
{
public:
    /** The frame each control shows, in control table order. */
    using Frames = std::array<int, FilmstripImageSet::numControls>;

    /** Brings the layers up to date for a window the size of `background`, which is the background
        already scaled to the window: everything after invalidate() or a change of size or images,
        otherwise the areas of the controls whose frame differs from the one last composited. */
    void update(const juce::Image& background, const FilmstripImageSet& images, const Frames& frames);

    /** Makes the next update() composite everything again. */
    void invalidate() noexcept { compositeIsValid = false; }

    /** Draws the composite at the window origin, then the glow at `glowLevel` opacity (clamped to
        0..1) unless the level is 0.001 or less. */
    void draw(juce::Graphics& g, float glowLevel);

    /** The window area a control's picture can cover: its rectangle united with its shadow's. */
    static juce::Rectangle<int> getControlArea(int control, const DesignSpace& space);

    /** Draws the shadows and then the control frames that touch the clip region of `g`. */
    static void paintFrames(juce::Graphics& g, const FilmstripImageSet& images, const Frames& frames,
                            const DesignSpace& space);

private:
    void composite(const juce::RectangleList<int>& area, const juce::Image& background,
                   const FilmstripImageSet& images, const Frames& frames);
    void scaleGlow(const juce::Image& source, const DesignSpace& space, const juce::Rectangle<int>& window);
    void blendGlow(float opacity);

    juce::Image compositeImage;
    bool compositeIsValid = false;
    Frames compositedFrames{};
    juce::Image compositedBackground;

    juce::Image glow;
    juce::Point<int> glowOrigin;
    juce::Image glowSource;
    juce::Rectangle<int> glowWindow;

    // The composite with the glow blended in at frameOpacity, reused while neither changes.
    juce::Image frame;
    float frameOpacity = -1.0f;
    bool frameIsComposite = false; // false: the frame no longer matches the composite outside the glow
};
