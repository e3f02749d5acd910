#include "MidiLearnTestSupport.h"
#include "PresetTestSupport.h"
#include "StateIdentifiers.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
juce::String xmlTextOf(const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize())->toString();
}

/**
    A host that saves the state from a thread of its own just as an action has begun to change it:
    at the action's first change of a parameter or of the state tree, the save starts on another
    thread and is given time to finish there. A save that does not wait for the whole action would
    store the state half changed; one that does stores it as the action leaves it.
*/
class SaveMidway : private juce::AudioProcessorParameter::Listener, private juce::ValueTree::Listener
{
public:
    explicit SaveMidway(TLOndrelUnderwaterEffectAudioProcessor& processorToSave) : processor(processorToSave)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener(this);
        processor.apvts.state.addListener(this);
    }

    ~SaveMidway() override
    {
        processor.apvts.state.removeListener(this);
        for (auto* parameter : processor.getParameters())
            parameter->removeListener(this);
    }

    /** The XML text of the state a host saved while `action` ran; empty when it changed nothing. */
    juce::String during(const std::function<void()>& action)
    {
        saved = {};
        armed = true;
        action();
        armed = false;
        if (saver.joinable())
            saver.join();
        return saved;
    }

private:
    static constexpr int kTimeToFinishMs = 200;

    void save()
    {
        if (!armed.exchange(false))
            return;
        finished.reset(); // signalled by the last action's save, which finished after it
        saver = std::thread(
            [this]
            {
                juce::MemoryBlock blob;
                processor.getStateInformation(blob);
                saved = xmlTextOf(blob);
                finished.signal();
            });
        finished.wait(kTimeToFinishMs);
    }

    void parameterValueChanged(int, float) override { save(); }
    void parameterGestureChanged(int, bool) override {}
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier&) override
    {
        // The save's own copy writes the parameters' values into their children.
        if (armed && tree == processor.apvts.state)
            save();
    }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { save(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { save(); }

    TLOndrelUnderwaterEffectAudioProcessor& processor;
    std::atomic<bool> armed{false};
    std::thread saver;
    juce::WaitableEvent finished;
    juce::String saved;
};

class AbCompareTest : public PresetTest
{
protected:
    AbCompare& compare() { return processor.getAbCompare(); }
    AbCompare::Slot playing() { return compare().getActiveSlot(); }

    static juce::MemoryBlock saveOf(TLOndrelUnderwaterEffectAudioProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        return blob;
    }

    static void restore(TLOndrelUnderwaterEffectAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation(blob.getData(), (int)blob.getSize());
    }

    static void restoreXml(TLOndrelUnderwaterEffectAudioProcessor& p, const juce::String& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), blob);
        restore(p, blob);
    }

    /** A with Ondrel's Lair and the mix at 60 %; B with the defaults and the depth at 10 %. */
    void setUpTwoSounds()
    {
        manager->loadFactoryPreset(4);
        setValue(mixID, 60.0f);
        compare().switchSlots();
        manager->loadDefaultPreset();
        setValue(depthID, 10.0f);
    }

    static ParameterValues with(ParameterValues values, const juce::String& id, float value)
    {
        values[id] = value;
        return values;
    }

    const ParameterValues soundA = with(kOndrelsLair, mixID, 60.0f);
    const ParameterValues soundB = with(kDefaults, depthID, 10.0f);
};
} // namespace

// A new instance starts with both slots as its sound; after that each slot keeps what was set
// while it played, preset name included, however often the user switches.
TEST_F(AbCompareTest, EachSlotKeepsTheSoundSetWhileItPlayed)
{
    ASSERT_EQ(playing(), AbCompare::Slot::a);
    setValue(wetID, 80.0f);
    compare().switchSlots();
    EXPECT_EQ(playing(), AbCompare::Slot::b);
    expectValues(kDefaults);
    compare().switchSlots();
    expectValues(with(kDefaults, wetID, 80.0f));

    compare().switchSlots();
    manager->loadDefaultPreset();
    compare().switchSlots();
    setUpTwoSounds();
    for (int round = 0; round < 2; ++round)
    {
        compare().switchSlots();
        EXPECT_EQ(playing(), AbCompare::Slot::a);
        expectValues(soundA);
        EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair");
        EXPECT_EQ(manager->currentPresetIndex, 4);
        compare().switchSlots();
        EXPECT_EQ(playing(), AbCompare::Slot::b);
        expectValues(soundB);
        EXPECT_TRUE(manager->isDefaultCurrent());
    }
}

TEST_F(AbCompareTest, CopyMakesTheOtherSlotTheSoundThatPlays)
{
    setUpTwoSounds();
    compare().copyActiveToInactive();
    EXPECT_EQ(playing(), AbCompare::Slot::b);
    expectValues(soundB);
    compare().switchSlots();
    expectValues(soundB);
    EXPECT_TRUE(manager->isDefaultCurrent());
}

// Both slots travel with the project, and it reopens playing the slot it was saved with; the MIDI
// bindings belong to the instance and drive whichever slot plays.
TEST_F(AbCompareTest, AProjectSavedWithBPlayingReopensWithBothSlots)
{
    setUpTwoSounds();
    learnController(processor.getMidiLearnManager(), 1, 74, wetID);

    TLOndrelUnderwaterEffectAudioProcessor reopened;
    restore(reopened, saveOf(processor));
    auto& reopenedCompare = reopened.getAbCompare();
    EXPECT_EQ(reopenedCompare.getActiveSlot(), AbCompare::Slot::b);
    EXPECT_FLOAT_EQ(reopened.apvts.getRawParameterValue(depthID)->load(), 10.0f);

    reopenedCompare.switchSlots();
    EXPECT_EQ(reopenedCompare.getActiveSlot(), AbCompare::Slot::a);
    for (const auto& [id, expected] : soundA)
        EXPECT_NEAR(reopened.apvts.getRawParameterValue(id)->load(), expected, 1.0e-4f) << id;
    EXPECT_EQ(reopened.getPresetManager().currentPresetIndex, 4);
    EXPECT_EQ(reopened.getMidiLearnManager().getMappings(), processor.getMidiLearnManager().getMappings());
}

// A project saved before the slots existed, or with its slots damaged, opens with sound values only:
// no slot can hand the engine a value that is not a finite number.
TEST_F(AbCompareTest, OldAndDamagedProjectsOpenWithUsableSlots)
{
    restoreXml(processor, "<PARAMETERS presetIndex=\"4\"><PARAM id=\"depth\" value=\"20\"/>"
                          "<PARAM id=\"mix\" value=\"70\"/><PARAM id=\"bogus\" value=\"1\"/></PARAMETERS>");
    EXPECT_EQ(playing(), AbCompare::Slot::a);
    const auto restored = allValues();
    compare().switchSlots();
    expectValues(restored);
    EXPECT_EQ(manager->currentPresetIndex, 4);

    restoreXml(processor, "<PARAMETERS><PARAM id=\"depth\" value=\"20\"/>"
                          "<AB_COMPARE active=\"B\"><SLOT depth=\"nan\" input=\"1e999\" mix=\"55\" "
                          "wet=\"loud\" slope=\"-7\"/></AB_COMPARE></PARAMETERS>");
    EXPECT_EQ(playing(), AbCompare::Slot::b);
    compare().switchSlots();
    EXPECT_FLOAT_EQ(value(mixID), 55.0f);
    EXPECT_FLOAT_EQ(value(slopeID), 0.0f) << "limited to the range";
    for (const auto& id : {depthID, inputID, wetID})
        EXPECT_FLOAT_EQ(value(id), kDefaults.at(id)) << id;
    for (const auto& [id, unused] : kDefaults)
        EXPECT_TRUE(std::isfinite(value(id))) << id;
}

// A host's preset loads into the slot that plays; the other slot stays, and the preset carries no
// slots of its own.
TEST_F(AbCompareTest, AHostsPresetLoadsIntoThePlayingSlot)
{
    TLOndrelUnderwaterEffectAudioProcessor source;
    source.getPresetManager().loadFactoryPreset(4);
    juce::MemoryBlock hostPreset;
    source.getStateAsHostPreset(hostPreset);
    EXPECT_FALSE(juce::AudioProcessor::getXmlFromBinary(hostPreset.getData(), (int)hostPreset.getSize())
                     ->getChildByName(StateIds::abCompare));

    setValue(depthID, 10.0f);
    compare().switchSlots(); // B plays, A holds the depth at 10
    restore(processor, hostPreset);
    EXPECT_EQ(playing(), AbCompare::Slot::b);
    expectValues(kOndrelsLair);
    compare().switchSlots();
    expectValues(with(kDefaults, depthID, 10.0f));
}

// A host saving on a thread of its own in the middle of a switch, a copy, or the undo or redo of
// one stores the state as the action leaves it: never the parameters of one slot with the slots of
// the other, which would lose a sound.
TEST_F(AbCompareTest, ASaveOnAnotherThreadStoresASwitchCopyUndoOrRedoWhole)
{
    setUpTwoSounds();
    auto& history = processor.getEditHistory();
    const struct
    {
        const char* action;
        std::function<void()> run;
    } cases[] = {
        {"switch", [&] { history.record([this] { compare().switchSlots(); }); }},
        {"undo of the switch", [&history] { history.undo(); }},
        {"redo of the switch", [&history] { history.redo(); }},
        {"copy", [&] { history.record([this] { compare().copyActiveToInactive(); }); }},
        {"undo of the copy", [&history] { history.undo(); }},
    };
    SaveMidway host(processor);
    for (const auto& c : cases)
    {
        const auto savedMidway = host.during(c.run);
        EXPECT_EQ(savedMidway, xmlTextOf(saveOf(processor))) << c.action;
    }
    EXPECT_EQ(playing(), AbCompare::Slot::a);
    expectValues(soundA);
    compare().switchSlots();
    expectValues(soundB);
}
