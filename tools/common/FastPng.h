#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Writes PNG files that are quick to decode. The rows are stored unfiltered: a general encoder
    picks filters such as Paeth that the reader must undo byte by byte, which made up a third of
    the plug-in's start-up decode; our pictures are mostly flat or transparent and compress about
    as well without. Non-interlaced, 8 bits per channel, straight (not premultiplied) alpha, one
    zlib stream in IDAT chunks of up to 256 KB (so that no more of it is held in memory), no
    ancillary chunks: the same image gives the same bytes every time.
*/
class FastPng
{
public:
    /** zlib's compression levels: the smallest files for the pictures that ship, a quick level for
        pictures made on the spot. */
    static constexpr int kSmallest = 9, kQuick = 1;

    /** Writes `image` as RGB (an image without alpha channel) or RGBA; false on a write error. */
    static bool write(const juce::Image& image, juce::OutputStream& out, int compressionLevel = kSmallest);

private:
    static bool writeRows(const juce::Image& image, int channels, juce::OutputStream& out);
    static bool writeChunk(juce::OutputStream& out, const char* type, const juce::MemoryBlock& data);
    static juce::uint32 crc32(const juce::uint8* data, size_t size, juce::uint32 crc);
};
