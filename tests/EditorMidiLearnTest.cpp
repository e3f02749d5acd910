/*
 * Checks MIDI learn end to end: a processor takes controller changes in audio blocks, its editor
 * shows the learn overlay, and clicks on that overlay choose the control to bind. A test opens the
 * overlay through a menu result, feeds a controller, then pumps messages until the manager's state
 * or the overlay has followed, since the audio block alone does not bring the window up to date.
 * The fixture gives each test its own processor, driver and editor. Sound is compared apart from
 * these, in fresh processors restored from saved state.
 */
#include "MessagePump.h"
#include "MidiLearnOverlay.h"
#include "MidiLearnTestSupport.h"
#include "MouseClick.h"
#include "ParameterIDs.h"
#include "PluginEditor.h"
#include "PresetBar.h"
#include "ProcessorDriver.h"
#include "ControlTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
// Index handed to the editor's getSlider(). The first test expects the overlay to name "Depth"
// after a click there, so this number must follow if the sliders are reordered.
constexpr int kDepthControl = 5;

/** Time for the messages that might still be on their way after the awaited ones. */
constexpr int kSettleMs = 50;

using Editor = TLOndrelUnderwaterEffectAudioProcessorEditor;

/**
    The plug-in as a host runs it, in this process: a processor fed blocks with MIDI, and its editor
    opened through createEditorIfNeeded().
*/
class EditorMidiLearn : public ::testing::Test
{
protected:
    // Valid only while openEditor holds an editor: tests that reset the pointer must not call
    // this, or overlay(), until it is filled again.
    Editor& editor() { return dynamic_cast<Editor&>(*openEditor); }

    // Searches the editor's children on every call instead of keeping a pointer, because the
    // overlay comes and goes during a test. Null means that no overlay is open, which is what the
    // tests wait for after OK or Escape.
    MidiLearnOverlay* overlay()
    {
        for (auto* child : editor().getChildren())
            if (auto* found = dynamic_cast<MidiLearnOverlay*>(child))
                return found;
        return nullptr;
    }

    /** One block carrying a controller change on channel 1 through the plug-in's MIDI input. */
    static void sendController(ProcessorDriver& driver, int cc, int value)
    {
        driver.midi = controllerBuffer({{1, cc, value}});
        driver.processNoise(0.25f);
        // Emptied so that the next block does not carry the same controller change again.
        driver.midi.clear();
    }

    void clickOnOverlay(juce::Point<int> position)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; it does keep the
        // null overlay from being dereferenced below.
        ASSERT_NE(overlay(), nullptr);
        overlay()->mouseDown(mouseClickAt(*overlay(), position));
    }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        return state;
    }

    // Declaration order matters here: members are destroyed in reverse, so the editor goes before
    // the processor it belongs to, and JUCE's message system outlives both.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver driver{processor, kSampleRate, kBlockSize};
    std::unique_ptr<juce::AudioProcessorEditor> openEditor{processor.createEditorIfNeeded()};
    // Refers into the processor, so it stays usable after a test has closed the editor.
    MidiLearnManager& manager = processor.getMidiLearnManager();
};

/** How the depth reaches 100 % in a fresh instance: not at all, through CC 74 on channel 1, or from
    the host. */
enum class DeepestBy
{
    nothing,
    controller,
    host
};

/** The output of a fresh instance restored from `state`, for the same noise each time. */
std::vector<float> render(const juce::MemoryBlock& state, DeepestBy deepestBy)
{
    TLOndrelUnderwaterEffectAudioProcessor fresh;
    // Restores the mapping along with the parameters; without a mapping for CC 74 the controller
    // case would leave the depth where the state put it.
    fresh.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ProcessorDriver driver(fresh, kSampleRate, kBlockSize);
    auto* depth = fresh.apvts.getParameter(depthID);

    // Both from the first block on: the host's value before it, the controller's carried by it.
    if (deepestBy == DeepestBy::controller)
        driver.midi = controllerBuffer({{1, 74, 127}});
    if (deepestBy == DeepestBy::host)
        depth->setValueNotifyingHost(1.0f);
    driver.processNoise(0.25f);
    driver.midi.clear();
    // Waits for the normalised depth to reach 1.0, which is 100 %; with nothing to move it, the
    // condition holds at once. EXPECT rather than ASSERT, because a fatal assertion cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(
        pumpMessagesUntil([&] { return deepestBy == DeepestBy::nothing || depth->getValue() == 1.0f; }));

    std::vector<float> output;
    // The block that brought the change is left out of the output. What is compared is 40 blocks
    // of 512 frames, about 0.43 s at 48 kHz, stored channel after channel within each block.
    for (int block = 0; block < 40; ++block)
    {
        const auto& out = driver.processNoise(0.25f);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            output.insert(output.end(), out.getReadPointer(ch), out.getReadPointer(ch) + out.getNumSamples());
    }
    return output;
}

// Root mean square of a - b. The length comes from a, so b must be at least as long and a must not
// be empty.
double rmsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

double rms(const std::vector<float>& a)
{
    return rmsDifference(a, std::vector<float>(a.size(), 0.0f));
}
} // namespace

TEST_F(EditorMidiLearn, WholeLearnFromTheWindowDrivesDepthAndTravelsWithTheState)
{
    editor().getTaskbar().handleMenuResult(PresetBar::midiLearnItem);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getBounds(), editor().getLocalBounds());
    EXPECT_EQ(overlay()->getMessageText(), "Touch a MIDI control to begin");

    sendController(driver, 74, 64);
    // Waits for the button and the text together, so that the checks below do not run on a
    // half-updated overlay.
    ASSERT_TRUE(pumpMessagesUntil(
        [this]
        { return overlay()->cancelButton.isVisible() && overlay()->getMessageText().startsWith("Now"); }));
    EXPECT_EQ(overlay()->getMessageText(), "Now touch a control in the plugin");
    EXPECT_TRUE(overlay()->cancelButton.isVisible());

    // The slider's centre can serve as an overlay position because the overlay was found above to
    // cover the editor's local bounds.
    clickOnOverlay(editor().getSlider(kDepthControl).getBounds().getCentre());
    ASSERT_TRUE(pumpMessagesUntil([this] { return overlay()->okButton.isVisible(); }));
    EXPECT_EQ(overlay()->getMessageText(), "Depth is now mapped to CC 74  (Ch 1)");
    EXPECT_TRUE(overlay()->okButton.isVisible());
    EXPECT_FALSE(overlay()->cancelButton.isVisible());

    // triggerClick() only posts the click, so the overlay can close no earlier than the pumping
    // below.
    overlay()->okButton.triggerClick();
    EXPECT_TRUE(pumpMessagesUntil([this] { return overlay() == nullptr; }));

    sendController(driver, 74, 0);
    // Besides proving the binding, this makes sure the state saved next holds a depth of 0, far
    // from the 100 % that two of the three renders move to.
    EXPECT_TRUE(
        pumpMessagesUntil([this] { return processor.apvts.getRawParameterValue(depthID)->load() == 0.0f; }));

    // A fresh instance restored from the saved state answers to the same controller, and the
    // controller's depth sounds exactly like the host's.
    const auto state = savedState();
    const auto untouched = render(state, DeepestBy::nothing);
    const auto byController = render(state, DeepestBy::controller);
    const auto byHost = render(state, DeepestBy::host);
    EXPECT_LT(rmsDifference(byController, byHost), 1.0e-6 * rms(byHost));
    // Guards the comparison above, which would also pass if neither the controller nor the host
    // had changed the sound: full depth must differ from the untouched render by more than a tenth
    // of its level.
    EXPECT_GT(rmsDifference(byController, untouched), 0.1 * rms(untouched));
}

TEST_F(EditorMidiLearn, OnlyTheNineteenControlsCanBeLearned)
{
    editor().getTaskbar().handleMenuResult(PresetBar::midiLearnItem);
    ASSERT_NE(overlay(), nullptr);
    // Brings the manager to the point where a click picks a control, calling its timer callback
    // directly instead of waiting for it. Needed again after each mapping, since a finished learn
    // no longer waits for a control.
    const auto waitForControl = [this]
    {
        manager.startLearning();
        manager.handleMidi(controllerBuffer({{1, 20, 1}}));
        manager.timerCallback();
    };

    std::set<juce::String> learned;
    waitForControl();
    // Clicks on a grid of 4 pixels over the whole window. A click that maps nothing leaves the
    // learn waiting for the next one, and the set absorbs the many hits on the same control.
    for (int y = 0; y < editor().getHeight(); y += 4)
        for (int x = 0; x < editor().getWidth(); x += 4)
        {
            clickOnOverlay({x, y});
            if (manager.getLearnState() == MidiLearnManager::Mapped)
            {
                learned.insert(manager.getLastMappedParam());
                waitForControl();
            }
        }

    std::set<juce::String> controls;
    for (const auto& entry : getSliderSpecs())
        controls.insert(entry.paramID);
    EXPECT_EQ(learned, controls);
    EXPECT_EQ(learned.count(onID), 0u);
}

TEST_F(EditorMidiLearn, CancelFromTheWindowKeepsTheBindings)
{
    learnController(manager, 2, 10, wetID);
    const auto before = manager.getMappings();

    editor().getTaskbar().handleMenuResult(PresetBar::midiLearnItem);
    sendController(driver, 74, 64);
    // Cancels only after the controller has been captured, so the learn is half done when Escape
    // arrives.
    ASSERT_TRUE(
        pumpMessagesUntil([this] { return manager.getLearnState() == MidiLearnManager::WaitingForControl; }));
    ASSERT_NE(overlay(), nullptr);
    ASSERT_TRUE(overlay()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));

    EXPECT_TRUE(pumpMessagesUntil([this] { return overlay() == nullptr; }));
    EXPECT_EQ(manager.getMappings(), before);
}

TEST_F(EditorMidiLearn, ClearingFromTheMenuSavesAnEmptyMappingList)
{
    learnController(manager, 1, 74, depthID);
    editor().getTaskbar().handleMenuResult(PresetBar::clearMidiMappingsItem);

    const auto state = savedState();
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    const auto* mappings = xml->getChildByName("MIDI_MAPPINGS");
    // The element must be there and be empty; a state without it does not pass.
    ASSERT_NE(mappings, nullptr);
    EXPECT_EQ(mappings->getNumChildElements(), 0);
}

TEST_F(EditorMidiLearn, RefreshArrivingAfterTheWindowClosedIsDropped)
{
    editor().getTaskbar().handleMenuResult(PresetBar::midiLearnItem);
    sendController(driver, 74, 64);
    manager.timerCallback(); // posts the overlay's refresh
    // No messages are pumped between the post and this reset, so the refresh is still queued when
    // its overlay is destroyed and is delivered only by the pumping below.
    openEditor.reset();
    pumpMessages(kSettleMs);
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle);
}

// A learn nobody can see would swallow the next controller, and a bound one would stop driving its control.
TEST_F(EditorMidiLearn, ClosingTheWindowEndsALearnAsCancelDoes)
{
    learnController(manager, 1, 20, wetID);
    const auto before = manager.getMappings();
    const auto wetAt = [this] { return processor.apvts.getParameter(wetID)->getValue(); };

    for (const auto* stage : {"waiting for a controller", "waiting for a control", "mapped"})
    {
        // The old editor must go first: createEditorIfNeeded() returns the open editor if there is
        // one, and the second reset would then delete the very object it had just been given.
        openEditor.reset();
        openEditor.reset(processor.createEditorIfNeeded());
        editor().getTaskbar().handleMenuResult(PresetBar::midiLearnItem);
        if (stage != std::string("waiting for a controller"))
        {
            sendController(driver, 74, 64);
            ASSERT_TRUE(pumpMessagesUntil(
                [this] { return manager.getLearnState() == MidiLearnManager::WaitingForControl; }));
        }
        if (stage == std::string("mapped"))
            manager.bindLearnedController(depthID);
        // Taken after the binding, so in the "mapped" stage it includes the new depth mapping,
        // which closing the window must keep.
        const auto mappings = manager.getMappings();

        openEditor.reset();
        EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle) << stage;
        EXPECT_EQ(manager.getMappings(), mappings) << stage;

        // The previous stage left wet at 1.0, so without this the wait below would pass even if CC
        // 20 no longer drove it. Controller value 127 is full scale, hence 1.0.
        processor.apvts.getParameter(wetID)->setValueNotifyingHost(0.0f);
        sendController(driver, 20, 127);
        EXPECT_TRUE(pumpMessagesUntil([&] { return wetAt() == 1.0f; })) << stage;
        EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle) << stage;
    }
    // Only the first entry is compared, because the "mapped" stage has bound a further controller
    // by now.
    EXPECT_EQ(manager.getMappings().front(), before.front());
}

TEST_F(EditorMidiLearn, StartingALearnAgainKeepsTheNewOneWaiting)
{
    editor().getTaskbar().handleMenuResult(PresetBar::midiLearnItem);
    editor().getTaskbar().handleMenuResult(PresetBar::midiLearnItem);
    // Gives messages left over from the first start time to arrive, so that one of them ending or
    // hiding the second learn would show in the checks below.
    pumpMessages(kSettleMs);
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForMidi);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getMessageText(), "Touch a MIDI control to begin");
}
