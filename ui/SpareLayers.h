#pragma once

#include "ControlTable.h"
#include "PixelArena.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>

/**
    The layers the last closed window painted, and the memory they live in, for the next window that
    paints the same pictures.

    A window's layers take tens of megabytes at scale 2 and most of the time it takes to open: fresh
    memory costs a page fault every 4 KB as it is first written, and scaling the background and the
    glow and compositing the controls take the rest. A window reopened at the size and scale of the
    one that closed takes its layers whole; at another layout it still takes their memory, whose
    pages are already mapped. The picture set the layers were painted from holds the spare, so it is
    kept exactly as long as the set is, and freed with it.

    Safe to use from several threads.
*/
class SpareLayers
{
public:
    /** Layers as a window leaves them: the images carved from `memory`, and what they show. */
    struct Layers
    {
        std::shared_ptr<PixelArena> memory;
        int width = 0, height = 0; // the window's logical size
        float scale = 1.0f;        // physical pixels per logical one
        juce::Image background, composite, glow;
        juce::Point<int> glowOrigin;
        std::array<int, kNumControls> compositedFrames{};
    };

    /** The spare layers, when they were painted for a window of `width` x `height` at `scale`. */
    std::optional<Layers> takeLayers(int width, int height, float scale);

    /** A cleared block of at least `capacity` bytes: the spare layers' memory, when it is large
        enough but not more than twice that, else a new block. The spare layers go either way: a
        window that takes memory keeps no layers of another size. Null when the system has no
        memory for a new block. */
    std::shared_ptr<PixelArena> takeMemory(size_t capacity);

    /** Keeps `layers` for the next window, in place of any before them. No other image may be
        carved from their memory. */
    void keep(Layers layers);

private:
    std::mutex lock;
    std::optional<Layers> spare;
};
