#include "SharedImageSet.h"

#include <vector>

namespace
{
/** True when no handle but the shelf's own holds the set: no window shows it. */
bool isUnheld(const SharedImageSet::Handle& images)
{
    // Only the shelf hands out handles, and only with its lock held: when the count is one, no other
    // handle exists and none can appear until the lock is let go.
    return images.use_count() <= 1;
}
} // namespace

SharedImageSet::~SharedImageSet()
{
    stopTimer();
}

SharedImageSet::Handle SharedImageSet::acquire(const juce::File& resourceFolder,
                                               FilmstripImageSet::Resolution resolution, int keepAliveMs,
                                               const FilmstripDecoder::Frames* firstFrames)
{
    std::optional<Shelved> otherResolution; // freed once the lock is let go
    // Held while decoding, so that windows opened at the same moment wait for one decode instead of
    // each starting their own.
    const std::scoped_lock hold(lock);

    const Key key{resourceFolder.getFullPathName(), resolution};
    auto& shelved = sets[key];
    // A window that moved to a screen of the other resolution will not reopen at the old one soon:
    // its set, if no window holds it, is not kept beside this one.
    if (isUnheld(shelved.images))
        otherResolution = takeIfUnheld(otherResolutionOf(key));

    if (shelved.images == nullptr && firstFrames != nullptr)
    {
        shelved.decoder = std::make_unique<FilmstripDecoder>(resourceFolder, resolution, *firstFrames);
        shelved.images = std::make_shared<const FilmstripImageSet>(shelved.decoder->getImages());
    }
    else if (shelved.images == nullptr)
        shelved.images =
            std::make_shared<const FilmstripImageSet>(FilmstripDecoder::load(resourceFolder, resolution));

    shelved.keepAliveMs = keepAliveMs;
    shelved.unheldSince.reset();
    keepChecking();
    return shelved.images;
}

void SharedImageSet::finishDecodingInBackground(const Handle& images)
{
    const std::scoped_lock hold(lock);
    for (auto& [key, shelved] : sets)
        if (shelved.images == images && shelved.decoder != nullptr)
            shelved.decoder->finishDecodingInBackground();
}

SharedImageSet::Key SharedImageSet::otherResolutionOf(const Key& key)
{
    return {key.first, key.second == FilmstripImageSet::Resolution::high
                           ? FilmstripImageSet::Resolution::standard
                           : FilmstripImageSet::Resolution::high};
}

std::optional<SharedImageSet::Shelved> SharedImageSet::takeIfUnheld(const Key& key)
{
    const auto found = sets.find(key);
    if (found == sets.end() || !isUnheld(found->second.images))
        return std::nullopt;
    auto taken = std::move(found->second);
    sets.erase(found);
    return taken;
}

void SharedImageSet::keepChecking()
{
    // Without a message loop there is no clock to free a set by: it stays as long as the shelf.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    // A quarter of the shortest keep-alive: a set goes between one and one and a half of its
    // keep-alive after its last window let it go.
    int intervalMs = kDefaultKeepAliveMs;
    for (const auto& [key, shelved] : sets)
        intervalMs = juce::jmin(intervalMs, shelved.keepAliveMs / 4);
    intervalMs = juce::jmax(1, intervalMs);
    if (!isTimerRunning() || getTimerInterval() > intervalMs)
        startTimer(intervalMs);
}

void SharedImageSet::timerCallback()
{
    std::vector<Shelved> leaving; // freed once the lock is let go
    const std::scoped_lock hold(lock);
    const auto now = juce::Time::getMillisecondCounter();
    for (auto entry = sets.begin(); entry != sets.end();)
    {
        auto& shelved = entry->second;
        if (!isUnheld(shelved.images))
            shelved.unheldSince.reset();
        else if (!shelved.unheldSince.has_value())
            shelved.unheldSince = now;
        else if ((int)(now - *shelved.unheldSince) >= shelved.keepAliveMs)
        {
            leaving.push_back(std::move(shelved));
            entry = sets.erase(entry);
            continue;
        }
        ++entry;
    }
    if (sets.empty())
        stopTimer();
}
