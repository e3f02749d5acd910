#include "SpareLayerMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr size_t kCapacity = 3u << 20;

/** Carves an image from `block` and fills it with a pattern, as painted layers would. */
juce::Image paintedLayer(PixelArena& block)
{
    auto layer = block.makeImage(juce::Image::ARGB, 512, 512);
    layer.clear(layer.getBounds(), juce::Colours::orange);
    return layer;
}

bool isCleared(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour(x, y).getARGB() != 0)
                return false;
    return true;
}
} // namespace

TEST(SpareLayerMemory, TheNextWindowGetsTheBlockTheLastOneLeftCleared)
{
    SpareLayerMemory spare;
    auto block = spare.take(kCapacity);
    ASSERT_NE(block, nullptr);
    const auto* const first = block.get();
    paintedLayer(*block);
    spare.keep(std::move(block));

    auto again = spare.take(kCapacity - 4096);
    EXPECT_EQ(again.get(), first);
    EXPECT_TRUE(isCleared(again->makeImage(juce::Image::ARGB, 512, 512)));
}

// A block still painted from is never handed to another window, and a much smaller window does not
// hold a block far larger than it needs.
TEST(SpareLayerMemory, ABlockInUseOrFarTooLargeIsNotHandedOn)
{
    SpareLayerMemory spare;
    auto block = spare.take(kCapacity);
    const auto layer = paintedLayer(*block);
    const auto* const used = block.get();
    spare.keep(std::move(block));
    EXPECT_NE(spare.take(kCapacity).get(), used);

    auto unused = spare.take(kCapacity);
    const auto* const large = unused.get();
    spare.keep(std::move(unused));
    EXPECT_NE(spare.take(kCapacity / 3).get(), large);
    EXPECT_EQ(spare.take(kCapacity).get(), large) << "the large block stayed for a window of its size";
}
