#include "ArtworkTestSupport.h"
#include "PngDecoder.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>

namespace
{
/** Compares two images pixel by pixel in their raw stored form (premultiplied where they have alpha). */
void expectSamePixels(const juce::Image& actual, const juce::Image& expected, const juce::String& what)
{
    ASSERT_TRUE(actual.isValid()) << what;
    ASSERT_EQ(actual.getFormat(), expected.getFormat()) << what;
    ASSERT_EQ(actual.getBounds(), expected.getBounds()) << what;
    const juce::Image::BitmapData a(actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(expected, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t)(actual.getWidth() * a.pixelStride);
    for (int y = 0; y < actual.getHeight(); ++y)
        ASSERT_EQ(std::memcmp(a.getLinePointer(y), b.getLinePointer(y), rowBytes), 0)
            << what << ", row " << y;
}

juce::MemoryBlock pngOf(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

juce::Image gradient(juce::Image::PixelFormat format)
{
    juce::Image image(format, 37, 11, true);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            image.setPixelAt(x, y,
                             juce::Colour((juce::uint8)(x * 7), (juce::uint8)(y * 23), (juce::uint8)(x * y),
                                          (juce::uint8)(x * 7 + y)));
    return image;
}
} // namespace

// Each picture decoded on its own and all of them into one arena, where the rows are inflated into
// the pictures' own memory and converted in place, as a window's set is decoded.
TEST(PngDecoder, EveryShippedPictureDecodesToJucesPixels)
{
    const auto files = builtResourceFolder().findChildFiles(juce::File::findFiles, true, "*.png");
    ASSERT_GE(files.size(), 207);
    size_t arenaBytes = 0;
    for (const auto& file : files)
        arenaBytes += PngDecoder::arenaBytesFor(file);
    const auto arena = PixelArena::create(arenaBytes);
    ASSERT_NE(arena, nullptr);

    PngDecoder decoder; // one for all, as each decoding thread has
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE(file.loadFileAsData(data));
        const auto expected = juce::ImageFileFormat::loadFrom(data.getData(), data.getSize());
        // Our own form, so the fast path and not JUCE's decoder makes it.
        EXPECT_TRUE(decoder.isOwnForm(data.getData(), data.getSize())) << file.getFileName();
        expectSamePixels(decoder.decode(data.getData(), data.getSize()), expected, file.getFileName());

        expectSamePixels(decoder.decode(file, arena.get()), expected, file.getFileName() + " in the arena");
    }
    EXPECT_TRUE(arena->makeImage(juce::Image::ARGB, 1, 1).isNull()) << "the arena was sized for the set";
}

// JUCE's encoder filters its rows: its files go to JUCE's decoder. A damaged picture of ours, which
// would crash JUCE's decoder, is no picture.
TEST(PngDecoder, OtherFormsGoToJucesDecoderAndDamagedFilesToNone)
{
    PngDecoder decoder;
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        const auto png = pngOf(gradient(format));
        EXPECT_FALSE(decoder.isOwnForm(png.getData(), png.getSize()));
        expectSamePixels(decoder.decode(png.getData(), png.getSize()),
                         juce::ImageFileFormat::loadFrom(png.getData(), png.getSize()), "JUCE's own PNG");
    }

    juce::MemoryBlock shipped;
    ASSERT_TRUE(builtResourceFolder().getChildFile("Ondrel_Glow.png").loadFileAsData(shipped));
    const auto bytes = static_cast<const char*>(shipped.getData());
    const juce::MemoryBlock cases[] = {
        {bytes, shipped.getSize() / 2},     // cut short
        {bytes + 1, shipped.getSize() - 1}, // no signature
        {"not a picture", 13},
        {},
    };
    for (const auto& damaged : cases)
        EXPECT_FALSE(decoder.decode(damaged.getData(), damaged.getSize()).isValid());

    // Headers, their checksums made right, that claim more pixels than an image can address (24000
    // square) or than the file's stream could hold (20000 square, 1.6 GB): no memory is taken for them.
    for (const juce::uint8 highByte : {0x5d, 0x4e})
    {
        auto claimsTooMuch = shipped;
        auto* header = static_cast<juce::uint8*>(claimsTooMuch.getData()) + 8;
        const juce::uint8 lowByte = highByte == 0x5d ? 0xc0 : 0x20;
        const juce::uint8 size[] = {0, 0, highByte, lowByte, 0, 0, highByte, lowByte};
        std::memcpy(header + 8, size, sizeof(size));
        const auto crc = libdeflate_crc32(0, header + 4, 17);
        const juce::uint8 crcBytes[] = {(juce::uint8)(crc >> 24), (juce::uint8)(crc >> 16),
                                        (juce::uint8)(crc >> 8), (juce::uint8)crc};
        std::memcpy(header + 21, crcBytes, sizeof(crcBytes));
        EXPECT_FALSE(decoder.decode(claimsTooMuch.getData(), claimsTooMuch.getSize()).isValid())
            << (int)highByte;
    }

    for (const auto position : {shipped.getSize() / 2, (size_t)20})
    {
        auto flipped = shipped;
        static_cast<char*>(flipped.getData())[position] ^= 0x10; // fails a chunk's CRC
        EXPECT_FALSE(decoder.decode(flipped.getData(), flipped.getSize()).isValid()) << position;
    }
}
