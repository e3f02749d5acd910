#include "SharedImageSet.h"

#include <juce_events/juce_events.h>

#include <map>
#include <mutex>

namespace
{
using Set = std::shared_ptr<const FilmstripImageSet>;
using Key = std::pair<juce::String, FilmstripImageSet::Resolution>;

struct Entry
{
    // Weak, so that the registry never counts as a window holding the set.
    std::weak_ptr<const FilmstripImageSet> inUse;
    // The set after its last handle went, until `keptUntil` (message-thread milliseconds).
    Set kept;
    juce::uint32 keptUntil = 0;
};

struct Registry
{
    std::mutex lock;
    std::map<Key, Entry> sets;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

/** Frees the kept sets when their time is up, and all of them when JUCE shuts down, while the
    pictures' code is surely still loaded. Lives on the message thread's timer. */
class KeptSetExpiry : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    /** Makes sure a check runs within `delayMs`; call it with the registry locked. */
    static void scheduleWithin(int delayMs)
    {
        if (instance == nullptr)
            instance = new KeptSetExpiry();
        if (!instance->isTimerRunning() || instance->getTimerInterval() > delayMs)
            instance->startTimer(juce::jmax(1, delayMs));
    }

    ~KeptSetExpiry() override
    {
        std::vector<Set> leaving;
        {
            const std::scoped_lock hold(registry().lock);
            for (auto& [key, entry] : registry().sets)
                leaving.push_back(std::move(entry.kept));
            instance = nullptr;
        }
    }

private:
    void timerCallback() override
    {
        std::vector<Set> leaving; // freed after the lock is let go
        const std::scoped_lock hold(registry().lock);
        const auto now = juce::Time::getMillisecondCounter();
        int nextDueMs = 0;
        for (auto& [key, entry] : registry().sets)
        {
            if (entry.kept == nullptr)
                continue;
            const auto remaining = (int)(entry.keptUntil - now);
            if (remaining <= 0)
                leaving.push_back(std::move(entry.kept));
            else
                nextDueMs = nextDueMs == 0 ? remaining : juce::jmin(nextDueMs, remaining);
        }
        if (nextDueMs > 0)
            startTimer(nextDueMs);
        else
            stopTimer();
    }

    static inline KeptSetExpiry* instance = nullptr;
};

/** Called when the last handle to `set` goes: keeps it for `keepAliveMs` where a message loop can
    free it later, else lets it go (once the lock is let go). */
void keepAfterLastHandle(const Key& key, Set set, int keepAliveMs)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    const std::scoped_lock hold(registry().lock);
    auto& entry = registry().sets[key];
    if (!entry.inUse.expired())
        return; // a window took it again meanwhile
    entry.kept = std::move(set);
    entry.keptUntil = juce::Time::getMillisecondCounter() + (juce::uint32)keepAliveMs;
    KeptSetExpiry::scheduleWithin(keepAliveMs);
}
} // namespace

SharedImageSet::Handle
SharedImageSet::acquire(const juce::File& resourceFolder, FilmstripImageSet::Resolution resolution,
                        int keepAliveMs, const std::array<int, FilmstripImageSet::numControls>* firstFrames)
{
    auto& shared = registry();
    const Key key{resourceFolder.getFullPathName(), resolution};
    Set otherResolution; // freed once the lock is let go
    // Held while decoding, so that windows opened at the same moment wait for one decode instead of
    // each starting their own.
    const std::scoped_lock hold(shared.lock);

    auto& entry = shared.sets[key];
    if (auto existing = entry.inUse.lock())
        return existing;

    // A window that moved to a screen of the other resolution will not reopen at the old one soon:
    // its set, if no window holds it, is not kept beside this one.
    const Key otherKey{key.first, resolution == FilmstripImageSet::Resolution::high
                                      ? FilmstripImageSet::Resolution::standard
                                      : FilmstripImageSet::Resolution::high};
    if (const auto other = shared.sets.find(otherKey); other != shared.sets.end())
        otherResolution = std::move(other->second.kept);

    auto set = std::move(entry.kept);
    if (set == nullptr && firstFrames != nullptr)
        set = FilmstripImageSet::loadFor(resourceFolder, resolution, *firstFrames);
    else if (set == nullptr)
        set = std::make_shared<const FilmstripImageSet>(FilmstripImageSet::load(resourceFolder, resolution));

    // The handles share one count of their own, whose end hands the set back to the registry. The
    // set moves out of the deleter then: the registry's weak pointer keeps the deleter itself.
    Handle handle(set.get(), [key, set, keepAliveMs](const FilmstripImageSet*) mutable
                  { keepAfterLastHandle(key, std::move(set), keepAliveMs); });
    entry.inUse = handle;
    return handle;
}
