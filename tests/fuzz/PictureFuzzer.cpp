// Feeds arbitrary bytes to the window's picture decoder as a picture file of the bundle, as a file
// damaged on disk or cut short by a broken install would arrive.
//
// Only the decoder's own path is fuzzed: a file whose header is not the artwork generator's form goes
// to JUCE's decoder, which is not ours to fuzz. Every other input has its chunks' checksums made
// right first, so that mutations reach the inflating and the conversion, not just the CRC check. Beyond
// surviving (no crash, hang or unbounded memory under ASan), a picture decoded into an arena must equal the
// one decoded on its own, since the arena's in-place conversion reads and writes the same memory.

#include "PngDecoder.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
/** A copy of the input with the CRC of every whole chunk after the signature made right. */
std::vector<std::uint8_t> withChunkChecksumsMadeRight(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t position = 8; position + 12 <= size;)
    {
        const auto length = (std::size_t)bytes[position] << 24 | (std::size_t)bytes[position + 1] << 16 |
                            (std::size_t)bytes[position + 2] << 8 | bytes[position + 3];
        if (length > size - position - 12)
            break;
        const auto crc = libdeflate_crc32(0, bytes.data() + position + 4, length + 4);
        auto* out = bytes.data() + position + 8 + length;
        out[0] = (std::uint8_t)(crc >> 24);
        out[1] = (std::uint8_t)(crc >> 16);
        out[2] = (std::uint8_t)(crc >> 8);
        out[3] = (std::uint8_t)crc;
        position += 12 + length;
    }
    return bytes;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp(first.getLinePointer(y), second.getLinePointer(y),
                        (size_t)(a.getWidth() * first.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize)
{
    const auto bytes = withChunkChecksumsMadeRight(input, inputSize);
    const auto* data = bytes.data();
    const auto size = bytes.size();
    PngDecoder decoder;
    if (!decoder.isOwnForm(data, size))
        return 0;

    const auto alone = decoder.decode(data, size);
    const auto arena = PixelArena::create(
        PixelArena::bytesFor(alone.getFormat(), alone.getWidth(), alone.getHeight(),
                             (size_t)alone.getHeight() * (size_t)(alone.getWidth() * 4 + 1)));
    if (arena == nullptr || !samePixels(decoder.decode(data, size, arena.get()), alone))
        std::abort();
    return 0;
}
