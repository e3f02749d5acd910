#include "SharedImageSet.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
struct Registry
{
    std::mutex lock;
    // Weak, so that the registry itself never keeps pixels alive after the last instance.
    std::map<juce::String, std::weak_ptr<const FilmstripRenderer>> sets;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}
} // namespace

SharedImageSet::Handle SharedImageSet::acquire(const juce::File& resourceFolder)
{
    auto& shared = registry();
    // Held while decoding, so that instances created at the same moment wait for one decode
    // instead of each starting their own.
    const std::scoped_lock hold(shared.lock);

    auto& entry = shared.sets[resourceFolder.getFullPathName()];
    if (auto existing = entry.lock())
        return existing;

    auto images = std::make_shared<FilmstripRenderer>();
    decodeInParallel(*images, resourceFolder);
    entry = images;
    return images;
}

void SharedImageSet::decodeInParallel(FilmstripRenderer& images, const juce::File& resourceFolder)
{
    const auto files = images.listImageFiles(resourceFolder);
    std::atomic<size_t> next{0};
    const auto decodeRemaining = [&files, &next]
    {
        for (auto i = next++; i < files.size(); i = next++)
            *files[i].first = juce::ImageFileFormat::loadFrom(files[i].second);
    };

    // The first instance's start-up is spent here: decoding on every core roughly divides it.
    const auto helpers = juce::jlimit(0u, 3u, std::thread::hardware_concurrency() - 1u);
    std::vector<std::thread> threads;
    for (unsigned int i = 0; i < helpers; ++i)
        threads.emplace_back(decodeRemaining);
    decodeRemaining();
    for (auto& thread : threads)
        thread.join();
}
