#pragma once

#include "FilmstripImageSet.h"
#include "PngDecoder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/**
    Fills a FilmstripImageSet from the picture files of a resource folder: every picture at once on
    up to four cores (load()), or first what a window's first paint needs, leaving the rest to be
    decoded when first drawn or on a thread of the decoder's own (the constructor and
    finishDecodingInBackground()).

    No picture thread ever ends the host: where a thread cannot start, its share is decoded on the
    calling thread, or left to be decoded when first drawn; a picture whose decoding runs out of
    memory is left out, a null image, which the window does without.
*/
class FilmstripDecoder
{
public:
    using Resolution = FilmstripImageSet::Resolution;
    using Frames = std::array<int, FilmstripImageSet::numControls>;

    /** How the decoder starts its threads and decodes one file. The system's by default; tests give
        ones that fail as a machine out of threads or memory does. */
    struct Platform
    {
        /** Starts a thread running `work`; throws std::system_error when none can start, as
            std::thread does. */
        std::function<std::thread(std::function<void()> work)> startThread;

        /** Decodes `file` with `decoder`, into `arena` where it has room; may throw std::bad_alloc. */
        std::function<juce::Image(PngDecoder& decoder, const juce::File& file, PixelArena* arena)> decodeFile;

        /** std::thread and PngDecoder::decode(). */
        static Platform system();
    };

    /** Decodes every picture of `resolution` from `resourceFolder`, on up to four cores. At the high
        resolution a picture whose "@2x" file is missing or undecodable comes from its standard file;
        a picture found in neither is a null image. */
    static FilmstripImageSet load(const juce::File& resourceFolder, Resolution resolution,
                                  const Platform& platform = Platform::system());

    /** Decodes what a window showing `firstFrames` paints first, like load() but of each control's
        four quarter strips only the one holding that control's frame: a quarter of the strips'
        pixels. The set's lateQuarters decodes the others when first drawn, or this decoder's thread
        does (finishDecodingInBackground()). */
    FilmstripDecoder(const juce::File& resourceFolder, Resolution resolution, const Frames& firstFrames,
                     Platform platform = Platform::system());

    /** Stops the thread between two quarters and waits for it. The set's copies keep what was
        decoded, and still decode the rest when first drawn. */
    ~FilmstripDecoder();

    /** The set decoded for the first frames. */
    const FilmstripImageSet& getImages() const noexcept { return images; }

    /** Decodes the quarter strips the set was made without on a thread of the decoder's own, so that
        no control waits for its pictures when it first moves. Returns at once; any thread; does
        nothing a second time. Where no thread can start, the quarters are decoded when first drawn. */
    void finishDecodingInBackground();

    /** How many sets load() or the constructor have decoded in this process so far. */
    static int getLoadCount() noexcept;

private:
    void decodeLateQuarters();

    const Platform platform;
    FilmstripImageSet images;
    std::atomic<bool> stopping{false};
    std::once_flag workerStarted;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE(FilmstripDecoder)
};
