#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>

/**
    One block of memory for the pixels of a whole picture set, from which images are carved.

    A set holds hundreds of megabytes at the high resolution. Taken image by image from the heap, that
    memory costs a page fault every 4 KB when it is first written, which made up much of the time a
    window took to open; the arena asks the system for huge pages (2 MB) instead, where it offers
    them, and is one allocation for the whole set. Images carved from it keep it alive: it is freed
    with the last of them.
*/
class PixelArena : public std::enable_shared_from_this<PixelArena>
{
public:
    /** The arena bytes an image of this format and size takes, as JUCE's software images lay it
        out, or `minimumBytes` when that is more. */
    static size_t bytesFor(juce::Image::PixelFormat format, int width, int height,
                           size_t minimumBytes = 0) noexcept;

    /** An arena of `capacity` bytes; null when the system has no memory for it. */
    static std::shared_ptr<PixelArena> create(size_t capacity);

    ~PixelArena();

    /** The bytes images can be carved from. */
    size_t getCapacity() const noexcept { return capacity; }

    /** Clears what images used and makes the whole block free again, as if new. Only for a block
        no image uses any more. */
    void clearForReuse() noexcept;

    /** A software image whose pixels live in the arena, not cleared, whose memory starts at its
        first line's first pixel and holds at least `minimumBytes`, so that a decoder can work in it
        before the pixels are in place; a null image when the arena has no room left for it. Safe to
        call from several threads at once. */
    juce::Image makeImage(juce::Image::PixelFormat format, int width, int height, size_t minimumBytes = 0);

private:
    PixelArena(void* mapping, size_t mappingSize, juce::uint8* start, size_t capacity);

    void* const mapping;
    const size_t mappingSize;
    juce::uint8* const start;
    const size_t capacity;
    std::atomic<size_t> used{0};

    JUCE_DECLARE_NON_COPYABLE(PixelArena)
};
