#pragma once

#include "PixelArena.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

struct libdeflate_decompressor;

/**
    Decodes the editor's PNG pictures several times faster than JUCE's decoder, to the same pixels.

    Our artwork generator writes one form of PNG only: 8-bit RGB or RGBA, not interlaced, unfiltered
    rows, a single compressed stream and no other chunks. For that form the stream is inflated with
    libdeflate (a tenth of zlib's time on these files) and the rows are converted to JUCE's pixel
    layout, premultiplied exactly as JUCE premultiplies, in one pass. Any other form of picture goes
    to JUCE's own decoder, so every picture decodes as it always did.
    A damaged PNG (cut short, failing a checksum, or inflating to the wrong size) decodes to a null
    image and never reaches JUCE's decoder, which crashes on some damaged files.
*/
class PngDecoder
{
public:
    /** What became of a PNG: decoded here, left to JUCE's decoder, or found damaged. */
    enum class Outcome
    {
        decoded,
        otherForm,
        damaged
    };

    /** Creates a decoder. It keeps its working memory from picture to picture: give each thread one.
        Throws std::bad_alloc when the system has no memory for its inflater. */
    PngDecoder();
    ~PngDecoder();

    /** Decodes a picture file; a null image when it cannot be read or decoded. A picture in the
        generator's form takes its pixels from `arena` when one is given and has room. Throws
        std::bad_alloc when the memory for its rows runs out. */
    juce::Image decode(const juce::File& file, PixelArena* arena = nullptr);

    /** Decodes a picture in memory, as decode() decodes a file. */
    juce::Image decode(const void* data, size_t size, PixelArena* arena = nullptr);

    /** The arena bytes (PixelArena::bytesFor) a picture file in the generator's form takes, from its
        header alone; 0 for any other file. */
    static size_t arenaBytesFor(const juce::File& file);

    /** True when the data is an intact PNG in the generator's form, which decode() decodes itself. */
    bool isOwnForm(const void* data, size_t size);

private:
    juce::uint8* reserveRows(size_t size);
    Outcome decodeOwnForm(const juce::uint8* bytes, size_t size, PixelArena* arena, juce::Image& image);

    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor;
    std::unique_ptr<juce::uint8[]> rows; // the inflated rows of the last picture
    size_t rowsCapacity = 0;
    std::vector<juce::uint8> joined; // a compressed stream split over several chunks, joined

    JUCE_DECLARE_NON_COPYABLE(PngDecoder)
};
