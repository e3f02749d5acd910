// Feeds arbitrary bytes to the window's picture decoder as a picture file of the bundle, as a file
// damaged on disk or cut short by a broken install would arrive.
//
// Only the decoder's own path is fuzzed: a file whose header is not the artwork generator's form goes
// to JUCE's decoder, which is not ours to fuzz. Beyond surviving (no crash, hang or unbounded memory
// under ASan), a picture decoded into an arena must equal the one decoded on its own, since the
// arena's in-place conversion reads and writes the same memory.

#include "PngDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
