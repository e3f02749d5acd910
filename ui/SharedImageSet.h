#pragma once

#include "FilmstripImageSet.h"

#include <memory>

/**
    The editor's pictures, decoded once per process and resolution and shared by every window.

    A session with twenty plug-in instances would otherwise hold twenty copies of the same pixels
    and decode them twenty times. Nothing is decoded before the first window opens: a host's scan,
    an instance whose window is never shown and the offline renderer never pay for pictures. Each
    editor keeps the handle it got from acquire(). When the last handle to a set goes, the set is kept
    for a while longer, so that a user who closes a window and opens it again, as happens all
    through a mixing session, does not wait for the pictures a second time; then it is freed (and at
    the latest when JUCE shuts down).
*/
class SharedImageSet
{
public:
    /** A set of images, kept alive as long as any handle to it exists. */
    using Handle = std::shared_ptr<const FilmstripImageSet>;

    /** How long a set outlives its last handle by default, in milliseconds. */
    static constexpr int kDefaultKeepAliveMs = 60000;

    /** Returns the set of `resolution` decoded from `resourceFolder`: the one in use or still kept,
        or one decoded now. Once its last handle goes, the set is kept for `keepAliveMs` (where a
        message loop runs to free it then; otherwise it is freed at once). Safe to call from
        several threads at once: concurrent callers all get the same set.

        A window passes the frames it is about to show as `firstFrames`: a set decoded now then
        holds only the quarter strips that show them (FilmstripImageSet::loadFor()), and the window
        has the rest decoded once it is on screen. */
    static Handle acquire(const juce::File& resourceFolder, FilmstripImageSet::Resolution resolution,
                          int keepAliveMs = kDefaultKeepAliveMs,
                          const std::array<int, FilmstripImageSet::numControls>* firstFrames = nullptr);
};
