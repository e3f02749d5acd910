/*
 * Checks which actions make the processor tell its host that its state changed. HostListener
 * stands in for the host and counts the reports; reportsAfter runs one action between two spells
 * of message pumping and returns how far the count moved. The first test expects exactly one
 * report per action, the second none.
 */
#include "MessagePump.h"
#include "MidiLearnTestSupport.h"
#include "PresetFileHandlers.h"
#include "PresetTestSupport.h"

#include <functional>

namespace
{
/** Time for a report posted to the message loop to arrive, and for any second one to follow. */
constexpr int kSettleMs = 100;

/** What a plug-in wrapper hears from the processor: the reports that make a host save again. */
class HostListener : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Other kinds of change, such as latency, come through the same callback and are not
        // counted.
        if (!details.nonParameterStateChanged)
            return;
        ++stateChanges;
        // Once false it stays false, so a single counted report from another thread fails the
        // check at the end of the test.
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    int stateChanges = 0;
    bool allOnMessageThread = true;
};

class HostStateNotification : public PresetTest
{
protected:
    HostStateNotification() { processor.addListener(&host); }
    // host is destroyed before the base class part, so without this the processor would be left
    // with a dangling pointer.
    ~HostStateNotification() override { processor.removeListener(&host); }

    /** How many times the host was told that the state changed, once `action` ran and the message
        loop caught up. */
    int reportsAfter(const std::function<void()>& action)
    {
        // Lets reports still queued from setup or the previous action arrive first, so they are
        // not charged to this one.
        pumpMessages(kSettleMs);
        const auto before = host.stateChanges;
        action();
        pumpMessages(kSettleMs);
        return host.stateChanges - before;
    }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        return blob;
    }

    MidiLearnManager& midi() { return processor.getMidiLearnManager(); }
    juce::File userPreset() const { return userFolder().getChildFile("My Sound.ondl"); }

    HostListener host;
};
} // namespace

TEST_F(HostStateNotification, EveryPresetMidiLearnAndCompareActionTellsTheHostOnce)
{
    struct Case
    {
        const char* action;
        std::function<void()> run;
    };
    // The cases share one processor and build on each other: the second takes over the 1, 74
    // binding the first made, and the saved preset is the file loaded two cases later.
    const Case cases[] = {
        {"MIDI learn", [this] { learnController(midi(), 1, 74, depthID); }},
        {"MIDI learn replacing a binding", [this] { learnController(midi(), 1, 74, wetID); }},
        {"Clear All MIDI Mappings", [this] { midi().clearAllMappings(); }},
        {"factory preset", [this] { manager->loadFactoryPreset(4); }},
        {"next factory preset", [this] { manager->loadFactoryPreset(5); }},
        {"user preset saved", [this] { PresetFileHandlers::savePreset(*manager, userPreset()); }},
        {"Reset to Default", [this] { manager->loadDefaultPreset(); }},
        {"user preset loaded", [this] { PresetFileHandlers::loadPreset(*manager, userPreset()); }},
        {"factory preset after a user preset", [this] { manager->loadFactoryPreset(0); }},
        {"A/B switch", [this] { processor.getAbCompare().switchSlots(); }},
        {"A/B copy", [this] { processor.getAbCompare().copyActiveToInactive(); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportsAfter(c.run), 1) << c.action;
    EXPECT_TRUE(host.allOnMessageThread);
}

TEST_F(HostStateNotification, HostsOwnSavesAndRestoresAndParameterMovesAreNotReported)
{
    // A second processor supplies a state with its own preset and learned controller, so the
    // restore below carries more than parameter values.
    TLOndrelUnderwaterEffectAudioProcessor other;
    other.getPresetManager().loadFactoryPreset(4);
    learnController(other.getMidiLearnManager(), 2, 20, wetID);
    juce::MemoryBlock otherState;
    other.getStateInformation(otherState);

    struct Case
    {
        const char* action;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"host saves", [this] { savedState(); }},
        {"host restores another state", [this, &otherState]
         { processor.setStateInformation(otherState.getData(), static_cast<int>(otherState.getSize())); }},
        {"host restores a blob it cannot read", [this] { processor.setStateInformation("junk", 4); }},
        {"a parameter moves", [this] { setValue(wetID, 12.0f); }},
        {"the window opens and is resized",
         [this]
         {
             // The caller owns what createEditor returns. The window is destroyed as the lambda
             // ends, so closing it falls within the count too.
             std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditor());
             window->setSize(1536, 864);
         }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportsAfter(c.run), 0) << c.action;
}
