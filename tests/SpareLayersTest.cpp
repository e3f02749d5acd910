#include "SpareLayers.h"

#include <gtest/gtest.h>

namespace
{
constexpr size_t kCapacity = 3u << 20;

/** Carves an image from `block` and fills it, as a painted layer. */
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

/** Layers of a 1152 x 647 window at scale 2 in a block of `capacity` bytes, as a closed window
    leaves them; `first` is set to the block. */
SpareLayers::Layers closedWindowsLayers(SpareLayers& spare, size_t capacity, const PixelArena*& first)
{
    auto block = spare.takeMemory(capacity);
    first = block.get();
    auto background = paintedLayer(*block);
    return {std::move(block), 1152, 647, 2.0f, std::move(background), {}, {}, {}, {}};
}
} // namespace

// A window reopened at the same size and scale takes the layers as painted; at another layout it
// takes their memory, cleared.
TEST(SpareLayers, TheNextWindowTakesTheLayersOrTheirMemory)
{
    SpareLayers spare;
    const PixelArena* first = nullptr;
    spare.keep(closedWindowsLayers(spare, kCapacity, first));

    auto same = spare.takeLayers(1152, 647, 2.0f);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->memory.get(), first);
    EXPECT_EQ(same->background.getPixelAt(3, 3), juce::Colours::orange);
    spare.keep(std::move(*same));

    EXPECT_FALSE(spare.takeLayers(1152, 647, 1.0f).has_value());
    EXPECT_FALSE(spare.takeLayers(1920, 1079, 2.0f).has_value());
    auto memory = spare.takeMemory(kCapacity - 4096);
    EXPECT_EQ(memory.get(), first);
    EXPECT_TRUE(isCleared(memory->makeImage(juce::Image::ARGB, 512, 512)));
    EXPECT_FALSE(spare.takeLayers(1152, 647, 2.0f).has_value()) << "the memory went with the layers";
}

// A much smaller window does not hold a block far larger than it needs, and the larger one is let
// go rather than kept beside it.
TEST(SpareLayers, MemoryFarTooLargeIsLetGo)
{
    SpareLayers spare;
    const PixelArena* first = nullptr;
    spare.keep(closedWindowsLayers(spare, kCapacity, first));
    EXPECT_EQ(spare.takeMemory(kCapacity / 3)->getCapacity(), kCapacity / 3);
    EXPECT_FALSE(spare.takeLayers(1152, 647, 2.0f).has_value());
}
