#pragma once

#include "FilmstripDecoder.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

/**
    The editor's pictures, decoded once per process and resolution and shared by every window.

    A session with twenty plug-in instances would otherwise hold twenty copies of the same pixels
    and decode them twenty times. Nothing is decoded before the first window opens: a host's scan,
    an instance whose window is never shown and the offline renderer never pay for pictures.

    There is one per process while any plug-in instance lives: every processor holds it (through a
    juce::SharedResourcePointer) and hands it to its windows, so every window finds it, and it goes
    with the last instance, before JUCE shuts down. It holds every set it decoded. A set no window
    holds any more is kept for a while longer, so that a user who closes a window and opens it again,
    as happens all through a mixing session, does not wait for the pictures a second time; then it is
    freed, and at the latest with the last instance.
*/
class SharedImageSet : private juce::Timer
{
public:
    /** A set of images, alive as long as any handle to it exists. */
    using Handle = std::shared_ptr<const FilmstripImageSet>;

    /** How long a set outlives its last window by default, in milliseconds. */
    static constexpr int kDefaultKeepAliveMs = 60000;

    SharedImageSet() = default;
    ~SharedImageSet() override;

    /** Returns the set of `resolution` decoded from `resourceFolder`: the one in use or still kept,
        or one decoded now. Once no handle but this object's holds it, the set is kept for
        `keepAliveMs` where a message loop runs to free it then; otherwise it stays as long as this
        object. Safe to call from several threads at once: concurrent callers all get the same set.

        A window passes the frames it is about to show as `firstFrames`: a set decoded now then
        holds only the quarter strips that show them (see FilmstripDecoder), and the window has the
        rest decoded once it is on screen (finishDecodingInBackground()). */
    Handle acquire(const juce::File& resourceFolder, FilmstripImageSet::Resolution resolution,
                   int keepAliveMs = kDefaultKeepAliveMs,
                   const FilmstripDecoder::Frames* firstFrames = nullptr);

    /** Has the quarter strips `images` was decoded without decoded on a thread of their own. Returns
        at once; does nothing for a set decoded whole, or not by this object, or a second time. */
    void finishDecodingInBackground(const Handle& images);

private:
    using Key = std::pair<juce::String, FilmstripImageSet::Resolution>;

    /** A set, what decodes the rest of it, and since when no window holds it. */
    struct Shelved
    {
        Handle images;
        std::unique_ptr<FilmstripDecoder> decoder; // null for a set decoded whole
        int keepAliveMs = kDefaultKeepAliveMs;
        std::optional<juce::uint32> unheldSince; // message-thread milliseconds
    };

    static Key otherResolutionOf(const Key& key);
    std::optional<Shelved> takeIfUnheld(const Key& key);
    void keepChecking();
    void timerCallback() override;

    std::mutex lock;
    std::map<Key, Shelved> sets;
};
