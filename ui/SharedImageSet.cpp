#include "SharedImageSet.h"

#include <map>
#include <mutex>

namespace
{
struct Registry
{
    std::mutex lock;
    // Weak, so that the registry itself never keeps pixels alive after the last window.
    std::map<std::pair<juce::String, FilmstripImageSet::Resolution>, std::weak_ptr<const FilmstripImageSet>>
        sets;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}
} // namespace

SharedImageSet::Handle SharedImageSet::acquire(const juce::File& resourceFolder,
                                               FilmstripImageSet::Resolution resolution)
{
    auto& shared = registry();
    // Held while decoding, so that windows opened at the same moment wait for one decode instead of
    // each starting their own.
    const std::scoped_lock hold(shared.lock);

    auto& entry = shared.sets[{resourceFolder.getFullPathName(), resolution}];
    if (auto existing = entry.lock())
        return existing;

    auto images =
        std::make_shared<const FilmstripImageSet>(FilmstripImageSet::load(resourceFolder, resolution));
    entry = images;
    return images;
}
