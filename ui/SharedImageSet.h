#pragma once

#include "FilmstripImageSet.h"

#include <memory>

/**
    The editor's pictures, decoded once per process and resolution and shared by every window.

    A session with twenty plug-in instances would otherwise hold twenty copies of the same pixels
    and decode them twenty times. Nothing is decoded before the first window opens: a host's scan,
    an instance whose window is never shown and the offline renderer never pay for pictures. Each
    editor keeps the handle it got from acquire(); the pixels are released when the last handle to
    them goes.
*/
class SharedImageSet
{
public:
    /** A set of images, kept alive as long as any handle to it exists. */
    using Handle = std::shared_ptr<const FilmstripImageSet>;

    /** Returns the set of `resolution` decoded from `resourceFolder`, decoding it first if no one
        holds it. Safe to call from several threads at once: concurrent callers all get the same set. */
    static Handle acquire(const juce::File& resourceFolder, FilmstripImageSet::Resolution resolution);
};
