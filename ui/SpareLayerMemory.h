#pragma once

#include "PixelArena.h"

#include <memory>
#include <mutex>

/**
    The block of layer memory the last closed window left behind, for the next window to paint its
    layers into.

    A window's layers take tens of megabytes at scale 2, and fresh memory costs a page fault every
    4 KB as it is first written: most of what reopening a window cost. A block whose pages are
    already mapped only needs clearing. The picture set the layers were built from holds the spare
    block, so it is kept exactly as long as the set is, and freed with it.

    Safe to use from several threads.
*/
class SpareLayerMemory
{
public:
    /** A cleared block of at least `capacity` bytes: the spare one, when it is large enough but not
        more than twice that, else a new one. Null when the system has no memory for a new one. */
    std::shared_ptr<PixelArena> take(size_t capacity);

    /** Keeps `block` for the next take(), in place of any spare block before it. A block that an
        image still uses is let go instead. */
    void keep(std::shared_ptr<PixelArena> block);

private:
    std::mutex lock;
    std::shared_ptr<PixelArena> spare;
};
