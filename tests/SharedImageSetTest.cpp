#include "MessagePump.h"
#include "PluginProcessor.h"
#include "SharedImageSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A temporary resource folder holding only a background, at both resolutions. */
struct TinyResourceFolder
{
    TinyResourceFolder()
    {
        folder.createDirectory();
        writePng(folder.getChildFile("Ondrel_Base.png"), 8);
        writePng(folder.getChildFile("Ondrel_Base@2x.png"), 16);
    }

    ~TinyResourceFolder() { folder.deleteRecursively(); }

    static void writePng(const juce::File& file, int width)
    {
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(juce::Image(juce::Image::RGB, width, 2, true), stream);
    }

    const juce::File folder = juce::File::createTempFile("ondrel-shared-set");
};
} // namespace

// A host's plug-in scan, an instance whose window never opens and the offline renderer must not pay
// for the pictures: only a window acquires them.
TEST(SharedImageSet, CreatingAProcessorDecodesNoPicture)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser; // as in a host
    const auto loadsBefore = FilmstripDecoder::getLoadCount();
    const auto processor = std::make_unique<TLOndrelUnderwaterEffectAudioProcessor>();
    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore);
}

// Hosts may open windows on several threads at once: they must all end up with the same decoded
// pixels, each resolution decoded once.
TEST(SharedImageSet, HoldersAtOnceShareOneDecodePerResolution)
{
    const TinyResourceFolder folder;
    const juce::SharedResourcePointer<SharedImageSet> pictures;
    const auto loadsBefore = FilmstripDecoder::getLoadCount();

    constexpr size_t count = 4;
    std::array<SharedImageSet::Handle, count> handles;
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    for (auto& handle : handles)
        threads.emplace_back(
            [&start, &handle, &folder, &pictures]
            {
                while (!start)
                    std::this_thread::yield();
                handle = pictures->acquire(folder.folder, FilmstripImageSet::Resolution::standard);
            });
    start = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore + 1);
    ASSERT_EQ(handles[0]->baseImage.getWidth(), 8);
    for (const auto& handle : handles)
        EXPECT_EQ(handle, handles[0]);

    const auto high = pictures->acquire(folder.folder, FilmstripImageSet::Resolution::high);
    EXPECT_EQ(high->baseImage.getWidth(), 16);
    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore + 2);

    EXPECT_NE(pictures->acquire(folder.folder, FilmstripImageSet::Resolution::high), nullptr);
    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore + 2) << "the high set was still held";
}

// Users close and reopen windows all through a session: a window reopened within the keep-alive
// decodes nothing, and the pixels go once it has passed with no window open.
TEST(SharedImageSet, ASetOutlivesItsLastHolderForTheKeepAliveOnly)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const TinyResourceFolder folder;
    const juce::SharedResourcePointer<SharedImageSet> pictures;
    constexpr int keepAliveMs = 200;
    const auto acquire = [&folder, &pictures]
    { return pictures->acquire(folder.folder, FilmstripImageSet::Resolution::standard, keepAliveMs); };
    const auto loadsBefore = FilmstripDecoder::getLoadCount();

    auto window = acquire();
    const auto* pixels = window.get();
    window.reset();
    pumpMessages(keepAliveMs / 4);
    window = acquire();
    EXPECT_EQ(window.get(), pixels);
    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore + 1) << "a reopened window decoded again";

    window.reset();
    pumpMessages(keepAliveMs * 3);
    window = acquire();
    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore + 2) << "the pixels outlived the keep-alive";

    // Moved to a screen of the other resolution, the window's old set is not kept beside the new one.
    window.reset();
    window = pictures->acquire(folder.folder, FilmstripImageSet::Resolution::high, keepAliveMs);
    window = acquire();
    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore + 4) << "the other resolution's set was kept";
}
