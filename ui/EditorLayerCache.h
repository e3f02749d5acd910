#pragma once

#include "ControlTable.h"
#include "DesignSpace.h"
#include "FilmstripImageSet.h"
#include "PixelArena.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    The editor's painted layers, kept ready in the screen's own pixels: the background scaled to the
    window, the composite of black, background, all shadows and all control frames, and the glow
    already scaled to the window.

    Everything is built at physical pixels (the window's size times the screen's scale), so that on a
    HiDPI screen the pictures are resampled once, straight from the artwork to the screen, and a
    repaint copies pixels one to one instead of upscaling a soft picture 30 times a second.

    A full repaint then copies one image, after one pass that blends the glow into a copy of the
    composite (JUCE's own blending, which the software renderer runs far slower through its general
    image fill). When controls change their frames only their areas are composited again, each time
    through every layer in order (black, background, shadows in their table order, controls in table
    order), so the picture stays exactly what drawing the layers one after the other gives.

    While the window is being resized the editor may keep the layers of an earlier size and have
    draw() stretch them to the window: rebuilding them costs far more than one stretch.
*/
class EditorLayerCache
{
public:
    using Frames = std::array<int, kNumControls>;

    /** A window size in logical pixels and the physical pixels per logical pixel it is shown at. */
    struct Layout
    {
        int width = 0, height = 0;
        float scale = 1.0f;

        int physicalWidth() const noexcept { return juce::roundToInt((float)width * scale); }
        int physicalHeight() const noexcept { return juce::roundToInt((float)height * scale); }
        bool isEmpty() const noexcept { return physicalWidth() <= 0 || physicalHeight() <= 0; }
        bool operator==(const Layout& other) const noexcept
        {
            return width == other.width && height == other.height && scale == other.scale;
        }
        bool operator!=(const Layout& other) const noexcept { return !operator==(other); }
    };

    EditorLayerCache() = default;
    /** Leaves the layers to the next window that paints the same pictures. */
    ~EditorLayerCache();

    /** Brings the layers up to date for `layout`: everything after invalidate() or a change of
        layout, otherwise the areas of the controls whose frame differs from the one last composited.
        An empty layout keeps what there is. */
    void update(const FilmstripImageSet& images, const Frames& frames, const Layout& layout);

    /** Makes the next update() build everything again; for a new set of pictures. */
    void invalidate() noexcept { layersAreValid = false; }

    /** Whether the layers were built for the current pictures, at some layout. */
    bool hasValidLayers() const noexcept { return layersAreValid; }

    /** The layout the layers were last built for; 0 x 0 before the first update(). */
    const Layout& getLayout() const noexcept { return layout; }

    /** Draws the composite over the whole `window`, then the glow at `glowLevel` opacity (clamped
        to 0..1) unless the level is 0.001 or less. Layers of another layout are stretched to the
        window, quickly rather than finely. */
    void draw(juce::Graphics& g, const Layout& window, float glowLevel);

    /** The window area a control's picture can cover: its rectangle united with its shadow's. */
    static juce::Rectangle<int> getControlArea(int control, const DesignSpace& space);

    /** Draws the shadows and then the control frames that touch the clip region of `g`, in the
        window's logical coordinates. */
    static void paintFrames(juce::Graphics& g, const FilmstripImageSet& images, const Frames& frames,
                            const DesignSpace& space);

private:
    void rebuild(const FilmstripImageSet& images, const Frames& frames);
    void scaleBackground(const juce::Image& base);
    void composite(const juce::RectangleList<int>& physicalArea, const FilmstripImageSet& images,
                   const Frames& frames);
    juce::RectangleList<int> staleAreas(const Frames& frames) const;
    /** Where the glow goes in the physical layers, and how the source maps there. */
    struct GlowPlacement
    {
        juce::Rectangle<int> area;
        juce::AffineTransform toMapped;
    };
    GlowPlacement placeGlow(const juce::Image& source) const;
    void scaleGlow(const juce::Image& source, const GlowPlacement& place);
    void blendGlow(float opacity);
    juce::Image makeLayer(juce::Image::PixelFormat format, int width, int height);
    bool takeSpareLayers(const FilmstripImageSet& images, const Frames& frames);
    void releaseLayers();
    void copyCompositeToFrame();
    const juce::Image& pictureFor(float glowLevel);
    juce::AffineTransform toPhysical() const noexcept;

    Layout layout;
    bool layersAreValid = false;
    // Where the layers of the current layout live, and where they go when the layout changes or the
    // window closes: the pictures' spare, for the next layout or window.
    std::shared_ptr<PixelArena> layerMemory;
    std::shared_ptr<SpareLayers> spareLayers;

    juce::Image background;
    juce::Image compositeImage;
    Frames compositedFrames{};

    juce::Image glow;
    juce::Point<int> glowOrigin;

    // The composite with the glow blended in at frameOpacity, reused while neither changes.
    juce::Image frame;
    float frameOpacity = -1.0f;
    bool frameIsComposite = false; // false: the frame no longer matches the composite outside the glow
};
