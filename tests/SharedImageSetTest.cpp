#include "ArtworkTestSupport.h"
#include "PluginProcessor.h"
#include "SharedImageSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Hosts may create instances on several threads at once (a session being loaded): they must all
// end up with the same decoded pixels, and the pixels must go when the last instance goes.
TEST(SharedImageSet, InstancesMadeAtOnceShareOneDecodeReleasedWithTheLast)
{
    constexpr size_t count = 4;
    std::array<std::unique_ptr<TLOndrelUnderwaterEffectAudioProcessor>, count> processors;
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    for (auto& processor : processors)
        threads.emplace_back(
            [&start, &processor]
            {
                while (!start)
                    std::this_thread::yield();
                processor = std::make_unique<TLOndrelUnderwaterEffectAudioProcessor>();
            });
    start = true;
    for (auto& thread : threads)
        thread.join();

    const auto& first = processors[0]->filmstripRenderer;
    ASSERT_TRUE(first.baseImage.isValid());
    for (const auto& processor : processors)
    {
        // Equal images share their pixel data: one decode for all.
        EXPECT_EQ(processor->filmstripRenderer.baseImage, first.baseImage);
        EXPECT_EQ(processor->filmstripRenderer.strips[5][3], first.strips[5][3]);
        EXPECT_EQ(processor->filmstripRenderer.shadowStrips[18][0], first.shadowStrips[18][0]);
    }

    std::weak_ptr<const FilmstripRenderer> set = SharedImageSet::acquire(builtResourceFolder());
    EXPECT_EQ(set.lock()->glowImage, first.glowImage);

    for (size_t i = 0; i + 1 < count; ++i)
        processors[i].reset();
    EXPECT_FALSE(set.expired());
    processors.back().reset();
    EXPECT_TRUE(set.expired());
}
