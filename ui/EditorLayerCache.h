#pragma once

#include "DesignSpace.h"
#include "FilmstripRenderer.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    The editor's painted layers, kept ready at window size: the composite of black, background, all
    shadows and all control frames, and the glow already scaled to the window.

    A full repaint then copies one image and blends one. When controls change their frames only
    their areas are composited again, each time through every layer in order (black, background,
    shadows in their table order, controls in table order), so the picture stays exactly what
    drawing the layers one after the other gives.
*/
class EditorLayerCache
{
public:
    /** Brings the layers up to date for a window the size of `background`, which is the background
        already scaled to the window: everything after invalidate() or a change of size or images,
        otherwise the areas of the controls whose frame differs from the one last composited. */
    void update(const juce::Image& background, const FilmstripRenderer& renderer);

    /** Makes the next update() composite everything again. */
    void invalidate() noexcept { compositeIsValid = false; }

    /** Draws the composite at the window origin, then the glow at `glowLevel` opacity (clamped to
        0..1) unless the level is 0.001 or less. */
    void draw(juce::Graphics& g, float glowLevel) const;

    /** The window area a control's picture can cover: its rectangle united with its shadow's. */
    static juce::Rectangle<int> getControlArea(int control, const DesignSpace& space);

    /** Draws the shadows and then the control frames that touch the clip region of `g`. */
    static void paintFrames(juce::Graphics& g, const FilmstripRenderer& renderer, const DesignSpace& space);

private:
    void composite(const juce::RectangleList<int>& area, const juce::Image& background,
                   const FilmstripRenderer& renderer);
    void scaleGlow(const juce::Image& source, const DesignSpace& space, const juce::Rectangle<int>& window);

    juce::Image compositeImage;
    bool compositeIsValid = false;
    std::array<int, FilmstripRenderer::numControls> compositedFrames{};
    juce::Image compositedBackground;

    juce::Image glow;
    juce::Point<int> glowOrigin;
    juce::Image glowSource;
    juce::Rectangle<int> glowWindow;
};
