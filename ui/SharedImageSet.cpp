#include "SharedImageSet.h"

#include <map>
#include <mutex>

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
    images->loadImages(resourceFolder);
    entry = images;
    return images;
}
