#pragma once

#include "FilmstripRenderer.h"

#include <memory>

/**
    The editor's pictures, decoded once per process and shared by every plug-in instance.

    A session with twenty instances would otherwise hold twenty copies of the same pixels and
    decode them twenty times. Each processor keeps the handle it got from acquire() and copies the
    image references into its own FilmstripRenderer; the pixels are released when the last
    instance holding them goes.
*/
class SharedImageSet
{
public:
    /** A set of images, kept alive as long as any handle to it exists. */
    using Handle = std::shared_ptr<const FilmstripRenderer>;

    /** Returns the set decoded from `resourceFolder`, decoding it first if no instance holds it.
        Safe to call from several threads at once: concurrent callers all get the same set. */
    static Handle acquire(const juce::File& resourceFolder);
};
