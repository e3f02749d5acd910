/*
 * Encodes an image as a PNG stream in one pass, holding one row and a bounded run of compressed
 * bytes at a time. write() sends the signature and the header chunk, then writeRows() feeds raw
 * rows into a zlib compressor. The compressor's output lands in IdatChunks, which calls back into
 * writeChunk() to frame it with length and CRC. The closing chunk may follow only when the
 * compressor has ended and finish() has sent the rest.
 */
#include "FastPng.h"

#include <array>
#include <functional>

namespace
{
constexpr juce::uint8 kNoFilter = 0;

void appendBigEndian(juce::MemoryBlock& block, juce::uint32 value)
{
    // PNG stores integers with the high byte first whatever the machine: 640 (0x280) becomes 00 00
    // 02 80.
    const juce::uint8 bytes[] = {(juce::uint8)(value >> 24), (juce::uint8)(value >> 16),
                                 (juce::uint8)(value >> 8), (juce::uint8)value};
    block.append(bytes, sizeof(bytes));
}
/** Passes the compressed stream on as IDAT chunks of up to kChunkBytes, so that no more of it than
    that is held in memory. */
class IdatChunks : public juce::OutputStream
{
public:
    static constexpr size_t kChunkBytes = 256 * 1024;

    explicit IdatChunks(std::function<bool(const juce::MemoryBlock&)> writeChunkToUse)
        : writeChunk(std::move(writeChunkToUse))
    {
    }

    bool write(const void* data, size_t size) override
    {
        // Bytes gather over many small writes and leave as one chunk once kChunkBytes is reached;
        // until then nothing goes to the file and the answer is true.
        pending.append(data, size);
        written += (juce::int64)size;
        return pending.getSize() < kChunkBytes || flushChunk();
    }

    /** Writes what is left as the last chunk. */
    bool finish() { return pending.isEmpty() || flushChunk(); }

    // Leaves the pending bytes alone, so a flush by the compressor does not cut a chunk short;
    // finish() sends them.
    void flush() override {}
    juce::int64 getPosition() override { return written; }
    bool setPosition(juce::int64) override { return false; }

private:
    bool flushChunk()
    {
        const auto ok = writeChunk(pending);
        // Emptied even when the write failed, so the same bytes are not sent twice.
        pending.reset();
        return ok;
    }

    std::function<bool(const juce::MemoryBlock&)> writeChunk;
    juce::MemoryBlock pending;
    juce::int64 written = 0;
};
} // namespace

bool FastPng::write(const juce::Image& image, juce::OutputStream& out, int compressionLevel)
{
    const int channels = image.hasAlphaChannel() ? 4 : 3;
    static const juce::uint8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

    juce::MemoryBlock header;
    appendBigEndian(header, (juce::uint32)image.getWidth());
    appendBigEndian(header, (juce::uint32)image.getHeight());
    // Bit depth 8, then colour type 6 for RGBA or 2 for RGB. The channel count chosen here must
    // match the bytes writeRows() emits per pixel.
    const juce::uint8 format[] = {8, (juce::uint8)(channels == 4 ? 6 : 2), 0, 0, 0};
    header.append(format, sizeof(format));

    if (!out.write(signature, sizeof(signature)) || !writeChunk(out, "IHDR", header))
        return false;

    IdatChunks compressed([&out](const juce::MemoryBlock& data) { return writeChunk(out, "IDAT", data); });
    {
        // The block ends the compressor's life before finish() runs: its destructor still pushes
        // out the end of the zlib stream. Window bits of 15 give the zlib wrapper that PNG
        // requires, not raw deflate or gzip.
        juce::GZIPCompressorOutputStream zlib(compressed, compressionLevel, 15);
        if (!writeRows(image, channels, zlib))
            return false;
    }
    return compressed.finish() && writeChunk(out, "IEND", {});
}

bool FastPng::writeRows(const juce::Image& image, int channels, juce::OutputStream& out)
{
    // A row at a time: a copy of the whole picture would cost as much memory as the picture.
    const int width = image.getWidth();
    // One filter byte leads each row, hence the + 1: an RGBA row of 3 pixels takes 13 bytes.
    juce::HeapBlock<juce::uint8> row((size_t)(width * channels + 1));
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        auto* dest = row.get();
        *dest++ = kNoFilter;
        for (int x = 0; x < width; ++x)
        {
            // getPixelColour undoes the premultiplication PNG does not use.
            const auto colour = pixels.getPixelColour(x, y);
            *dest++ = colour.getRed();
            *dest++ = colour.getGreen();
            *dest++ = colour.getBlue();
            if (channels == 4)
                *dest++ = colour.getAlpha();
        }
        if (!out.write(row.get(), (size_t)(width * channels + 1)))
            return false;
    }
    return true;
}

bool FastPng::writeChunk(juce::OutputStream& out, const char* type, const juce::MemoryBlock& data)
{
    // The CRC covers the type and the data but not the length, so those two are joined first. An
    // empty chunk such as IEND still carries a CRC over its four type letters.
    juce::MemoryBlock body(type, 4);
    body.append(data.getData(), data.getSize());
    juce::MemoryBlock length;
    appendBigEndian(length, (juce::uint32)data.getSize());
    juce::MemoryBlock check;
    appendBigEndian(check, crc32(static_cast<const juce::uint8*>(body.getData()), body.getSize(), 0));
    return out.write(length.getData(), 4) && out.write(body.getData(), body.getSize()) &&
           out.write(check.getData(), 4);
}

juce::uint32 FastPng::crc32(const juce::uint8* data, size_t size, juce::uint32 crc)
{
    // Built once, on the first call; each entry is the effect of one byte on the remainder, so the
    // loop below needs a lookup per byte instead of eight shifts.
    static const auto table = []
    {
        std::array<juce::uint32, 256> entries{};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    // Inverting on entry and exit lets a result be passed back as `crc` to continue over more
    // data; 0 starts afresh.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}
