#include "PngDecoder.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr juce::uint8 kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kChunkOverhead = 12; // length, type and CRC around a chunk's data
constexpr int kRgb = 2, kRgba = 6;    // PNG colour types
// The most bytes a deflate stream can inflate to per byte of it: a run of 258 bytes costs at least
// two bits.
constexpr size_t kMostInflation = 1032;

using Outcome = PngDecoder::Outcome;

juce::uint32 bigEndian(const juce::uint8* bytes) noexcept
{
    return (juce::uint32)bytes[0] << 24 | (juce::uint32)bytes[1] << 16 | (juce::uint32)bytes[2] << 8 |
           bytes[3];
}

bool hasSignature(const juce::uint8* bytes, size_t size) noexcept
{
    return size >= sizeof(kSignature) && std::memcmp(bytes, kSignature, sizeof(kSignature)) == 0;
}

/** One chunk of a PNG stream: its type and its data, whose CRC has been checked. */
struct Chunk
{
    char type[5] = {};
    const juce::uint8* data = nullptr;
    size_t size = 0;

    bool is(const char* name) const noexcept { return std::strcmp(type, name) == 0; }
};

/** Walks the chunks after a PNG's signature. */
class ChunkReader
{
public:
    ChunkReader(const juce::uint8* bytes, size_t size)
        : position(bytes + sizeof(kSignature)), end(bytes + size)
    {
    }

    /** Reads the next chunk; false when it is cut short or fails its CRC. */
    bool next(Chunk& chunk) noexcept
    {
        if ((size_t)(end - position) < kChunkOverhead)
            return false;
        const auto length = (size_t)bigEndian(position);
        if (length > (size_t)(end - position) - kChunkOverhead)
            return false;

        const auto* typeAndData = position + 4;
        if (libdeflate_crc32(0, typeAndData, 4 + length) != bigEndian(typeAndData + 4 + length))
            return false;

        std::memcpy(chunk.type, typeAndData, 4);
        chunk.data = typeAndData + 4;
        chunk.size = length;
        position += kChunkOverhead + length;
        return true;
    }

private:
    const juce::uint8* position;
    const juce::uint8* end;
};

struct Header
{
    int width = 0, height = 0, channels = 0;

    size_t rowBytes() const noexcept { return (size_t)width * (size_t)channels + 1; }
    size_t rowsBytes() const noexcept { return (size_t)height * rowBytes(); }
};

juce::Image::PixelFormat formatOf(const Header& header) noexcept
{
    return header.channels == 4 ? juce::Image::ARGB : juce::Image::RGB;
}

/** Reads the header, which must be the generator's: 8 bits per channel, RGB or RGBA, no interlacing. */
Outcome readHeader(ChunkReader& chunks, Header& header) noexcept
{
    Chunk chunk;
    if (!chunks.next(chunk))
        return Outcome::damaged;
    if (!chunk.is("IHDR") || chunk.size != 13)
        return Outcome::otherForm;

    const auto width = bigEndian(chunk.data), height = bigEndian(chunk.data + 4);
    const auto* format = chunk.data + 8; // depth, colour type, compression, filter, interlace
    const bool ourForm = format[0] == 8 && (format[1] == kRgb || format[1] == kRgba) && format[2] == 0 &&
                         format[3] == 0 && format[4] == 0;
    if (!ourForm)
        return Outcome::otherForm;
    // JUCE's images address their bytes with ints: a header past that is damaged, and no decoder
    // should try it.
    constexpr juce::uint64 kMostBytes = 0x7fffffff;
    if (width == 0 || height == 0 || (juce::uint64)width * height * 4 > kMostBytes)
        return Outcome::damaged;

    header.width = (int)width;
    header.height = (int)height;
    header.channels = format[1] == kRgba ? 4 : 3;
    return Outcome::decoded;
}

/** Finds the compressed stream: IDAT chunks in a row, then IEND; joined when there are several. */
Outcome readStream(ChunkReader& chunks, std::vector<juce::uint8>& joined, const juce::uint8*& stream,
                   size_t& streamSize)
{
    Chunk chunk;
    int numData = 0;
    while (chunks.next(chunk))
    {
        if (chunk.is("IEND"))
            return numData > 0 ? Outcome::decoded : Outcome::damaged;
        if (!chunk.is("IDAT"))
            return Outcome::otherForm; // an ancillary chunk may change the pixels (transparency, gamma)
        if (++numData == 2)
            joined.assign(stream, stream + streamSize);
        if (numData >= 2)
            joined.insert(joined.end(), chunk.data, chunk.data + chunk.size);
        stream = numData == 1 ? chunk.data : joined.data();
        streamSize = numData == 1 ? chunk.size : joined.size();
    }
    return Outcome::damaged;
}

/** Inflates the rows, which must fill `size` bytes at `rows` exactly. */
Outcome inflate(libdeflate_decompressor* decompressor, const juce::uint8* stream, size_t streamSize,
                juce::uint8* rows, size_t size)
{
    size_t written = 0;
    const bool inflated = decompressor != nullptr &&
                          libdeflate_zlib_decompress(decompressor, stream, streamSize, rows, size,
                                                     &written) == LIBDEFLATE_SUCCESS &&
                          written == size;
    return inflated ? Outcome::decoded : Outcome::damaged;
}

bool allRowsUnfiltered(const juce::uint8* rows, const Header& header) noexcept
{
    for (size_t row = 0; row < (size_t)header.height; ++row)
        if (rows[row * header.rowBytes()] != 0)
            return false;
    return true;
}

/** JUCE's premultiplication of one colour component: kept as it is when opaque. */
inline juce::uint32 premultiplied(juce::uint32 component, juce::uint32 alpha) noexcept
{
    return alpha == 0xff ? component : (component * alpha + 0x7f) >> 8;
}

/** Converts RGBA rows to premultiplied ARGB pixels, as JUCE's decoder sets and premultiplies them,
    in a loop the compiler vectorises. `dest` may lie up to a row before `source` in the same memory:
    a pixel is stored below the bytes the next pixel reads, so no step depends on another. */
void convertRgbaRow(const juce::uint8* source, juce::uint32* dest, int width) noexcept
{
#if defined(__clang__)
#pragma clang loop vectorize(assume_safety)
#elif defined(__GNUC__)
#pragma GCC ivdep
#endif
    for (int x = 0; x < width; ++x, source += 4)
    {
        const juce::uint32 alpha = source[3];
        dest[x] = alpha << 24 | premultiplied(source[0], alpha) << 16 | premultiplied(source[1], alpha) << 8 |
                  premultiplied(source[2], alpha);
    }
}

/** Converts unfiltered rows to the image's pixels. */
void convertRows(const juce::uint8* rows, const Header& header, juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    const bool fourBytePixels = image.getFormat() == juce::Image::ARGB && header.channels == 4;
    for (int y = 0; y < header.height; ++y)
    {
        const auto* source = rows + (size_t)y * header.rowBytes() + 1;
        auto* dest = pixels.getLinePointer(y);
        if (fourBytePixels)
        {
            convertRgbaRow(source, reinterpret_cast<juce::uint32*>(dest), header.width);
            continue;
        }
        // An RGB picture, or an image type other than the file's: JUCE's way, pixel by pixel.
        for (int x = 0; x < header.width; ++x, source += header.channels, dest += pixels.pixelStride)
        {
            if (image.hasAlphaChannel())
            {
                const auto alpha = header.channels == 4 ? source[3] : (juce::uint8)0xff;
                reinterpret_cast<juce::PixelARGB*>(dest)->setARGB(alpha, source[0], source[1], source[2]);
                reinterpret_cast<juce::PixelARGB*>(dest)->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*>(dest)->setARGB(0, source[0], source[1], source[2]);
            }
        }
    }
}

} // namespace

PngDecoder::PngDecoder() : decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor)
{
    // Every decode would inflate through it: without one there is no decoder, as without memory.
    if (decompressor == nullptr)
        throw std::bad_alloc();
}

PngDecoder::~PngDecoder() = default;

juce::Image PngDecoder::decode(const juce::File& file, PixelArena* arena)
{
    const juce::MemoryMappedFile mapped(file, juce::MemoryMappedFile::readOnly);
    if (mapped.getData() == nullptr)
        return {};
    return decode(mapped.getData(), mapped.getSize(), arena);
}

juce::Image PngDecoder::decode(const void* data, size_t size, PixelArena* arena)
{
    juce::Image image;
    switch (decodeOwnForm(static_cast<const juce::uint8*>(data), size, arena, image))
    {
    case Outcome::decoded:
        return image;
    case Outcome::otherForm:
        return juce::ImageFileFormat::loadFrom(data, size);
    case Outcome::damaged:
        break;
    }
    return {};
}

bool PngDecoder::isOwnForm(const void* data, size_t size)
{
    juce::Image image;
    return decodeOwnForm(static_cast<const juce::uint8*>(data), size, nullptr, image) == Outcome::decoded;
}

juce::uint8* PngDecoder::reserveRows(size_t size)
{
    if (size > rowsCapacity)
    {
        rows.reset(new juce::uint8[size]);
        rowsCapacity = size;
    }
    return rows.get();
}

size_t PngDecoder::arenaBytesFor(const juce::File& file)
{
    // The signature and the header chunk.
    juce::uint8 start[sizeof(kSignature) + kChunkOverhead + 13] = {};
    juce::FileInputStream in(file);
    if (!in.openedOk() || in.read(start, (int)sizeof(start)) != (int)sizeof(start) ||
        !hasSignature(start, sizeof(start)))
        return 0;

    ChunkReader chunks(start, sizeof(start));
    Header header;
    if (readHeader(chunks, header) != Outcome::decoded ||
        header.rowsBytes() > (size_t)file.getSize() * kMostInflation + kMostInflation)
        return 0;
    return PixelArena::bytesFor(formatOf(header), header.width, header.height, header.rowsBytes());
}

PngDecoder::Outcome PngDecoder::decodeOwnForm(const juce::uint8* bytes, size_t size, PixelArena* arena,
                                              juce::Image& image)
{
    if (!hasSignature(bytes, size))
        return Outcome::otherForm;

    ChunkReader chunks(bytes, size);
    Header header;
    const juce::uint8* stream = nullptr;
    size_t streamSize = 0;
    if (const auto read = readHeader(chunks, header); read != Outcome::decoded)
        return read;
    if (const auto read = readStream(chunks, joined, stream, streamSize); read != Outcome::decoded)
        return read;
    // A header may claim any size; no memory is taken for more rows than the stream could hold.
    if (header.rowsBytes() > streamSize * kMostInflation + kMostInflation)
        return Outcome::damaged;

    // In an arena the rows are inflated into the image's own memory and converted where they lie,
    // as long as no line of pixels is longer than a row of the file: then no pixel's place comes
    // after its source bytes. Elsewhere the decoder's memory holds them, reused from picture to
    // picture, since fresh memory costs a page fault every few kilobytes.
    juce::uint8* rowsMemory = nullptr;
    if (arena != nullptr)
        image = arena->makeImage(formatOf(header), header.width, header.height, header.rowsBytes());
    if (image.isValid())
        if (const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
            (size_t)pixels.lineStride <= header.rowBytes())
            rowsMemory = pixels.data;
    if (rowsMemory == nullptr)
        rowsMemory = reserveRows(header.rowsBytes());
    if (inflate(decompressor.get(), stream, streamSize, rowsMemory, header.rowsBytes()) != Outcome::decoded)
        return Outcome::damaged;
    if (!allRowsUnfiltered(rowsMemory, header))
        return Outcome::otherForm;

    // Every pixel is written, so the image needs no clearing first.
    if (image.isNull())
        image = juce::Image(formatOf(header), header.width, header.height, false);
    image.getProperties()->set("originalImageHadAlpha", image.hasAlphaChannel());
    convertRows(rowsMemory, header, image);
    return Outcome::decoded;
}
