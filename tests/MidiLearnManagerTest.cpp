/*
 * Checks how MIDI controllers are bound to plug-in parameters and how their values then reach the
 * sound, the parameters' listeners and the saved state. The work falls into two steps: handleMidi,
 * run directly or through a processed block, captures a controller or sets bound parameters at
 * once, while timerCallback later advances the learning and tells the listeners. The tests call
 * the tick by hand, which lets them look at what holds between the two steps. Fixture tests start
 * from a fresh processor; the last two build their own, to count allocations and to compare
 * rendered levels.
 */
#include "AllocationCounter.h"
#include "MidiLearnTestSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "ProcessorDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
using Mapping = MidiLearnManager::Mapping;
using Mappings = std::vector<Mapping>;

/** Records the values a parameter's listeners (the host's wrapper, say) are told, for its lifetime. */
class ListenerView : private juce::AudioProcessorParameter::Listener
{
public:
    // Keeps a reference and registers itself, so the parameter must outlive the view; tests create
    // the view after its processor. Creating it after learnController keeps anything told during
    // learning out of the record.
    explicit ListenerView(juce::AudioProcessorParameter& parameterToWatch) : parameter(parameterToWatch)
    {
        parameter.addListener(this);
    }
    ~ListenerView() override { parameter.removeListener(this); }

    // One entry for each notification, oldest first and normalised to 0..1. Repeats are kept, so
    // the size tells how often listeners were called.
    std::vector<float> values;

private:
    void parameterValueChanged(int, float newValue) override { values.push_back(newValue); }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioProcessorParameter& parameter;
};

/** The level, in dBFS, of eight blocks of noise through a processor restored from `state`; the first
    block carries `midi`, and the output gain is set first when `outputNormalised` is given. */
double renderLevel(const juce::MemoryBlock& state, const juce::MidiBuffer& midi,
                   std::optional<float> outputNormalised = {})
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // The gain goes in after the state is restored, because the restore would overwrite it.
    if (outputNormalised)
        processor.apvts.getParameter(outputID)->setValueNotifyingHost(*outputNormalised);
    ProcessorDriver host(processor, 48000.0, 512);
    host.midi = midi;

    double sumOfSquares = 0.0;
    int numSamples = 0;
    for (int b = 0; b < 8; ++b)
    {
        const auto& out = host.processNoise(0.5f);
        // Emptied after the first block, so the controller is sent once and its value has to hold
        // through the seven blocks that follow.
        host.midi.clear();
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                sumOfSquares += static_cast<double>(out.getSample(ch, i)) * out.getSample(ch, i);
        numSamples += out.getNumChannels() * out.getNumSamples();
    }
    // The root mean square over all channels and samples together. gainToDecibels turns silence
    // into its floor of -100 dB rather than minus infinity.
    return juce::Decibels::gainToDecibels(std::sqrt(sumOfSquares / numSamples));
}

// Gives each test a fresh processor, its manager and a record of the learn states announced. No
// message loop runs here, so learning advances and listeners hear of controller values when a test
// calls timerCallback, or receive, which does so.
class MidiLearn : public ::testing::Test
{
protected:
    MidiLearn()
    {
        // Reads the state inside the callback, so the manager must already have switched to the
        // new state when it notifies.
        manager.onStateChanged = [this] { notifiedStates.push_back(manager.getLearnState()); };
    }

    // The value in the parameter's own units, such as 50.39 for mix, where getValue gives 0.5039.
    // This copy can lag behind a controller until the next tick, so tests read getValue when they
    // check before it.
    float valueOf(const juce::String& id) const { return processor.apvts.getRawParameterValue(id)->load(); }

    /** A block carrying the messages reaches the manager, then the next timer tick runs. */
    void receive(const juce::MidiBuffer& midi)
    {
        manager.handleMidi(midi);
        manager.timerCallback();
    }

    void loadMappingsXml(const juce::String& xmlText)
    {
        auto& state = processor.apvts.state;
        // An absent mappings child gives an invalid tree, whose removal does nothing. Removing the
        // old child first leaves a single MIDI_MAPPINGS for loadFromState to find.
        state.removeChild(state.getChildWithName("MIDI_MAPPINGS"), nullptr);
        state.appendChild(juce::ValueTree::fromXml(xmlText), nullptr);
        manager.loadFromState();
    }

    juce::String savedMappingsXml()
    {
        // Goes through the same binary blob a host would store, then prints the element on one
        // line without a header so that it can be compared with a literal. The state must hold a
        // MIDI_MAPPINGS child, since the lookup is dereferenced.
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        const auto xml =
            juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
        return xml->getChildByName("MIDI_MAPPINGS")
            ->toString(juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    TLOndrelUnderwaterEffectAudioProcessor processor;
    // Refers into the processor, which therefore has to be declared before it.
    MidiLearnManager& manager = processor.getMidiLearnManager();
    std::vector<MidiLearnManager::LearnState> notifiedStates;
};
} // namespace

TEST_F(MidiLearn, StartsIdleWithoutMappings)
{
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle);
    EXPECT_TRUE(manager.getMappings().empty());
    // -1 stands for "none captured"; 0 could not, being a valid controller number.
    EXPECT_EQ(manager.getLearnedCC(), -1);
    EXPECT_EQ(manager.getLearnedChannel(), -1);
}

TEST_F(MidiLearn, ControllerValueMapsOntoTheNormalisedRange)
{
    auto& mix = *processor.apvts.getParameter(mixID);
    ListenerView host(mix);
    learnController(manager, 1, 74, mixID);

    // Dividing by 127 rather than 128 lets the top value reach exactly 1. Mix starts at 100 %, so
    // the first case also shows that a controller repeating the present value is still reported to
    // listeners.
    const std::pair<int, float> cases[] = {{127, 1.0f}, {0, 0.0f}, {64, 64.0f / 127.0f}};
    for (const auto& [controllerValue, expected] : cases)
    {
        receive(controllerBuffer({{1, 74, controllerValue}}));
        EXPECT_NEAR(mix.getValue(), expected, 1.0e-4f) << controllerValue;
        ASSERT_FALSE(host.values.empty());
        EXPECT_EQ(host.values.back(), mix.getValue()) << "the host is told the value the parameter holds";
    }
    // 64 / 127 is 0.50394, or 50.394 on mix's scale of 0 to 100.
    EXPECT_NEAR(valueOf(mixID), 50.39f, 0.005f);
}

// Separates the two halves of a controller's effect. The block sets the parameter before the
// engine settings are worked out, so a depth of 0 already gives the 14 kHz cutoff, while the
// listeners wait for the tick.
TEST_F(MidiLearn, ControllerReachesTheEngineInItsOwnBlockAndTheListenersAtTheNextTick)
{
    learnController(manager, 5, 20, depthID);
    ListenerView host(*processor.apvts.getParameter(depthID));
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    audio.clear();
    auto midi = controllerBuffer({{5, 20, 0}});

    processor.processBlock(audio, midi);
    EXPECT_FLOAT_EQ(processor.getEngineSettings().cutoffHz, 14000.0f) << "no tick needed for the sound";
    EXPECT_TRUE(host.values.empty()) << "listeners take locks: never called on the audio thread";

    manager.timerCallback();
    EXPECT_EQ(host.values, std::vector<float>({0.0f}));
    EXPECT_FLOAT_EQ(valueOf(depthID), 0.0f);

    manager.timerCallback();
    EXPECT_EQ(host.values.size(), 1u) << "told once";
}

// The tick must not write back a controller value that something else has since replaced. The
// controller sets wet to 0, the host then sets 0.75, and the late tick has to leave 0.75 in the
// parameter, in the tree's copy and in the engine.
TEST_F(MidiLearn, HostOrWindowValueSetAfterTheControllerStands)
{
    learnController(manager, 1, 7, wetID);
    auto& wet = *processor.apvts.getParameter(wetID);

    manager.handleMidi(controllerBuffer({{1, 7, 0}}));
    wet.setValueNotifyingHost(0.75f); // host automation, or a slider's attachment
    manager.timerCallback();

    EXPECT_FLOAT_EQ(wet.getValue(), 0.75f);
    EXPECT_FLOAT_EQ(valueOf(wetID), 75.0f);
    EXPECT_FLOAT_EQ(processor.getEngineSettings().wet, 75.0f);
}

TEST_F(MidiLearn, ProcessBlockHandsItsMidiToTheManagerAndLeavesTheBufferAlone)
{
    learnController(manager, 1, 7, wetID);
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    audio.clear();
    auto midi = controllerBuffer({{1, 7, 127}});

    processor.processBlock(audio, midi);
    manager.timerCallback();

    EXPECT_FLOAT_EQ(valueOf(wetID), 100.0f);
    // Controllers are read, not consumed: the event is still in the buffer after the block.
    EXPECT_EQ(midi.getNumEvents(), 1);
}

// A bypassed block takes another entry point, processBlockBypassed, which has to hand its MIDI to
// the manager as well. Otherwise controller moves made during a bypass would be lost when it ends.
TEST_F(MidiLearn, WhileTheHostBypassesBoundControllersStillSetTheirParameters)
{
    learnController(manager, 1, 7, wetID);
    learnController(manager, 3, 20, depthID);
    ListenerView host(*processor.apvts.getParameter(wetID));
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    audio.clear();

    auto midi = controllerBuffer({{1, 7, 127}, {3, 20, 0}});
    processor.processBlockBypassed(audio, midi);
    manager.timerCallback();

    EXPECT_FLOAT_EQ(valueOf(wetID), 100.0f);
    EXPECT_FLOAT_EQ(valueOf(depthID), 0.0f);
    EXPECT_EQ(host.values, std::vector<float>({1.0f}));
    EXPECT_FLOAT_EQ(processor.getEngineSettings().cutoffHz, 14000.0f) << "the sound when the bypass ends";
}

TEST_F(MidiLearn, WhileTheHostBypassesLearningCapturesAController)
{
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    audio.clear();
    manager.startLearning();

    auto midi = controllerBuffer({{9, 33, 64}});
    processor.processBlockBypassed(audio, midi);
    manager.timerCallback();

    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForControl);
    EXPECT_EQ(manager.getLearnedCC(), 33);
    EXPECT_EQ(manager.getLearnedChannel(), 9);
}

TEST_F(MidiLearn, LearningWalksThroughItsStatesAndNotifiesEachChange)
{
    manager.startLearning();
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForMidi);

    manager.timerCallback();
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForMidi) << "nothing captured yet";

    // Binding before a capture is a no-op: it adds no mapping and, as the list of notified states
    // below shows, announces nothing.
    manager.bindLearnedController(depthID);
    EXPECT_TRUE(manager.getMappings().empty()) << "no controller to bind yet";

    receive(controllerBuffer({{3, 74, 90}}));
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForControl);
    EXPECT_EQ(manager.getLearnedCC(), 74);
    EXPECT_EQ(manager.getLearnedChannel(), 3);

    // An empty parameter ID is refused without dropping the captured controller, so the next call
    // can still bind it.
    manager.bindLearnedController({});
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForControl) << "a click on no control";

    manager.bindLearnedController(depthID);
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Mapped);
    EXPECT_EQ(manager.getLastMappedParam(), depthID);
    // A Mapping lists the controller number before the channel, the reverse of the channel,
    // controller, value order that controllerBuffer takes.
    EXPECT_EQ(manager.getMappings(), Mappings({{74, 3, depthID}}));

    manager.finishLearning();
    // Four entries for four changes: the tick without a capture and the two refused bindings left
    // no trace.
    const std::vector<MidiLearnManager::LearnState> expected = {
        MidiLearnManager::WaitingForMidi, MidiLearnManager::WaitingForControl, MidiLearnManager::Mapped,
        MidiLearnManager::Idle};
    EXPECT_EQ(notifiedStates, expected);
}

// Controller 74 is already bound to wet, yet its 127 leaves wet at the default of 35, because
// waiting for MIDI suspends the bindings. The note is skipped, and neither the second controller
// in the buffer nor the one in the next buffer replaces the first capture before the tick collects
// it.
TEST_F(MidiLearn, WhileWaitingForMidiOnlyTheFirstControllerIsCapturedAndNothingChanges)
{
    learnController(manager, 1, 74, wetID);
    manager.startLearning();

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 127), 1);
    midi.addEvent(juce::MidiMessage::controllerEvent(2, 10, 5), 2);
    manager.handleMidi(midi);
    manager.handleMidi(controllerBuffer({{4, 11, 0}}));
    manager.timerCallback();

    EXPECT_FLOAT_EQ(valueOf(wetID), 35.0f);
    EXPECT_EQ(manager.getLearnedCC(), 74);
    EXPECT_EQ(manager.getLearnedChannel(), 1);
}

TEST_F(MidiLearn, StartingAgainDiscardsAPendingCapture)
{
    manager.startLearning();
    manager.handleMidi(controllerBuffer({{1, 74, 0}}));
    // The capture of controller 74 is still waiting for a tick here. If starting again kept it,
    // the tick below would move on to WaitingForControl with a controller from the abandoned
    // attempt.
    manager.startLearning();
    manager.timerCallback();
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForMidi);

    receive(controllerBuffer({{2, 10, 0}}));
    EXPECT_EQ(manager.getLearnedCC(), 10);
    EXPECT_EQ(manager.getLearnedChannel(), 2);
}

TEST_F(MidiLearn, CancellingLeavesTheBindingsAsTheyWere)
{
    learnController(manager, 1, 74, wetID);
    const auto before = manager.getMappings();

    manager.startLearning();
    receive(controllerBuffer({{1, 10, 0}}));
    // Ends the learning after a controller was captured but before it was bound, the last point at
    // which cancelling must leave no mapping behind.
    manager.finishLearning();

    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle);
    EXPECT_EQ(manager.getMappings(), before);
}

// Keeps the bindings one to one in both directions. A new binding removes any older one with the
// same channel and controller, and any older one for the same parameter, then goes to the end of
// the list.
TEST_F(MidiLearn, NewestBindingWinsForBothTheControllerAndTheParameter)
{
    learnController(manager, 1, 10, depthID);
    learnController(manager, 2, 74, mixID); // same controller number, other channel: kept
    // Takes depth away from controller 10 on channel 1. Mix keeps controller 74 because its
    // channel differs.
    learnController(manager, 1, 74, depthID);
    EXPECT_EQ(manager.getMappings(), Mappings({{74, 2, mixID}, {74, 1, depthID}}))
        << "depth answers to one controller only";

    learnController(manager, 1, 74, wetID);
    EXPECT_EQ(manager.getMappings(), Mappings({{74, 2, mixID}, {74, 1, wetID}}))
        << "a controller drives one parameter only";

    // Controller 10 has lost its binding, so depth stays at its default of 80, while controller 74
    // now moves wet.
    receive(controllerBuffer({{1, 10, 0}, {1, 74, 0}}));
    EXPECT_FLOAT_EQ(valueOf(depthID), 80.0f);
    EXPECT_FLOAT_EQ(valueOf(wetID), 0.0f);
}

TEST_F(MidiLearn, ControllerOnAnotherChannelDoesNotDriveTheBinding)
{
    learnController(manager, 1, 74, wetID);
    receive(controllerBuffer({{2, 74, 127}, {16, 74, 127}}));
    EXPECT_FLOAT_EQ(valueOf(wetID), 35.0f);
}

TEST_F(MidiLearn, ABurstOfAnySizeLeavesEveryControllerAtItsLastValue)
{
    learnController(manager, 1, 1, mixID);
    learnController(manager, 1, 2, wetID);
    ListenerView wetHost(*processor.apvts.getParameter(wetID));

    juce::MidiBuffer midi;
    // Even steps send 127 and odd ones 0, so the last, step 1999, leaves mix at 0. The single
    // message for wet comes behind all 2000, where it would be missed if a long burst were cut
    // short.
    for (int i = 0; i < 2000; ++i)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 2 == 0 ? 127 : 0), i);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 0), 2000);
    manager.handleMidi(midi);

    // Read before the tick: handleMidi itself has set the parameters.
    EXPECT_EQ(processor.apvts.getParameter(mixID)->getValue(), 0.0f);
    EXPECT_EQ(processor.apvts.getParameter(wetID)->getValue(), 0.0f);

    manager.timerCallback();
    EXPECT_FLOAT_EQ(valueOf(mixID), 0.0f);
    EXPECT_FLOAT_EQ(valueOf(wetID), 0.0f);
    // However long the burst, the listeners are told a parameter's final value once per tick.
    EXPECT_EQ(wetHost.values, std::vector<float>({0.0f}));
}

TEST_F(MidiLearn, IncompleteOrMalformedControllerMessagesAreIgnored)
{
    learnController(manager, 1, 74, wetID);

    // Hosts may forward raw bytes; a data byte above 127 would push the value past 1.
    const juce::uint8 truncated[] = {0xB0, 74};
    // Clamping this value or masking its top bit would give 127 and move wet to 100, so wet
    // staying at 35 shows that the message is dropped whole.
    const juce::uint8 valueTooHigh[] = {0xB0, 74, 0xFF};
    // 0xCA is 202, which is 74 with the top bit set. Masked to seven bits it would pass for the
    // bound controller.
    const juce::uint8 controllerTooHigh[] = {0xB0, 0xCA, 0x7F};
    juce::MidiBuffer midi;
    midi.addEvent(truncated, sizeof(truncated), 0);
    midi.addEvent(valueTooHigh, sizeof(valueTooHigh), 1);
    midi.addEvent(controllerTooHigh, sizeof(controllerTooHigh), 2);
    receive(midi);
    EXPECT_FLOAT_EQ(valueOf(wetID), 35.0f);

    // The same messages must not be captured either, or learning would offer a controller number
    // that no valid message carries.
    manager.startLearning();
    receive(midi);
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForMidi);
}

// Loading keeps entries it cannot use: a missing channel reads as -1, and an unknown parameter,
// controller 200 and channel 17 stay as written. They appear in getMappings but drive nothing.
TEST_F(MidiLearn, InvalidMappingsLoadUnvalidatedAndStayInert)
{
    loadMappingsXml("<MIDI_MAPPINGS>"
                    "<MAP cc=\"74\" param=\"wet\"/>"
                    "<MAP cc=\"75\" ch=\"1\" param=\"noSuchParameter\"/>"
                    "<MAP cc=\"200\" ch=\"1\" param=\"mix\"/>"
                    "<MAP cc=\"76\" ch=\"17\" param=\"depth\"/>"
                    "<OTHER cc=\"77\" ch=\"1\" param=\"damp\"/>"
                    "</MIDI_MAPPINGS>");

    EXPECT_EQ(manager.getMappings(), Mappings({{74, -1, wetID},
                                               {75, 1, "noSuchParameter"},
                                               {200, 1, mixID},
                                               {76, 17, depthID},
                                               {77, 1, dampID}}));

    // Controllers 74 to 76 on all 16 channels, 48 messages in all. They send 0, which differs from
    // the defaults of wet, mix and depth, so a binding that wrongly matched would show.
    juce::MidiBuffer midi;
    for (int ch = 1; ch <= 16; ++ch)
        for (int cc = 74; cc <= 76; ++cc)
            midi.addEvent(juce::MidiMessage::controllerEvent(ch, cc, 0), 0);
    receive(midi);
    EXPECT_FLOAT_EQ(valueOf(wetID), 35.0f);
    EXPECT_FLOAT_EQ(valueOf(mixID), 100.0f);
    EXPECT_FLOAT_EQ(valueOf(depthID), 80.0f);

    receive(controllerBuffer({{1, 77, 0}}));
    EXPECT_FLOAT_EQ(valueOf(dampID), 0.0f) << "any child of MIDI_MAPPINGS counts as a mapping";
}

// Learning prevents two bindings for one controller and channel, but a stored state can hold them.
// The later element wins, so mix falls to 0 and wet keeps its 35.
TEST_F(MidiLearn, LaterOfTwoMappingsForOneSlotWins)
{
    loadMappingsXml(
        "<MIDI_MAPPINGS><MAP cc=\"1\" ch=\"1\" param=\"wet\"/><MAP cc=\"1\" ch=\"1\" param=\"mix\"/>"
        "</MIDI_MAPPINGS>");
    receive(controllerBuffer({{1, 1, 0}}));
    EXPECT_FLOAT_EQ(valueOf(wetID), 35.0f);
    EXPECT_FLOAT_EQ(valueOf(mixID), 0.0f);
}

TEST_F(MidiLearn, ClearingAllThenSavingGivesAnEmptyMappingsElement)
{
    learnController(manager, 1, 74, wetID);
    manager.startLearning();
    manager.clearAllMappings();

    EXPECT_TRUE(manager.getMappings().empty());
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForMidi) << "the learn state is not touched";
    // The element stays in the state, emptied, rather than being removed.
    EXPECT_EQ(savedMappingsXml(), "<MIDI_MAPPINGS/>");

    // Learning has to end first: while waiting for MIDI, the controller would be captured instead
    // of showing that its binding is gone.
    manager.finishLearning();
    receive(controllerBuffer({{1, 74, 0}}));
    EXPECT_FLOAT_EQ(valueOf(wetID), 35.0f);
}

TEST_F(MidiLearn, EveryBindingIsWrittenIntoTheStateAtOnce)
{
    // The ends of the valid ranges, channel 16 with controller 127 and channel 1 with controller
    // 0, so that a bound that is off by one would lose a mapping.
    learnController(manager, 16, 127, toneID);
    learnController(manager, 1, 0, onID);
    // Looked up directly in the live tree, before any call to getStateInformation, so it is the
    // binding itself that wrote the mappings and not the save.
    const auto mappings = processor.apvts.state.getChildWithName("MIDI_MAPPINGS");
    ASSERT_TRUE(mappings.isValid());
    EXPECT_EQ(mappings.getNumChildren(), 2);
    // Comparing ValueTrees asks whether both refer to the same node, not whether their contents
    // match: the mappings are the state's last child.
    EXPECT_EQ(processor.apvts.state.getChild(processor.apvts.state.getNumChildren() - 1), mappings);
    EXPECT_EQ(savedMappingsXml(),
              "<MIDI_MAPPINGS><MAP cc=\"127\" ch=\"16\" param=\"tone\"/><MAP cc=\"0\" ch=\"1\" param=\"on\"/>"
              "</MIDI_MAPPINGS>");
}

// A bounce runs no timer, so the tree's copies of the values may still lag behind the controllers
// when the host saves or restores the state.
TEST_F(MidiLearn, StateSavedOrRestoredBeforeTheNextTickHoldsWhatTheControllerOrTheStateSays)
{
    learnController(manager, 1, 7, outputID);
    juce::MemoryBlock atDefault;
    processor.getStateInformation(atDefault);

    // No tick follows, so saving has to bring the tree up to date itself. The value 32 gives -24 +
    // 48 * 32 / 127, about -11.9 dB, where a stale copy would save the default of 0 dB.
    manager.handleMidi(controllerBuffer({{1, 7, 32}}));
    juce::MemoryBlock afterController;
    processor.getStateInformation(afterController);
    TLOndrelUnderwaterEffectAudioProcessor restored;
    restored.setStateInformation(afterController.getData(), static_cast<int>(afterController.getSize()));
    EXPECT_NEAR(restored.apvts.getRawParameterValue(outputID)->load(), -24.0f + 48.0f * 32.0f / 127.0f,
                0.01f);

    // Leaves a controller value of about 13.8 dB not yet passed on. The restore has to discard it,
    // or it would come back over the state's 0 dB.
    manager.handleMidi(controllerBuffer({{1, 7, 100}}));
    processor.setStateInformation(atDefault.getData(), static_cast<int>(atDefault.getSize()));
    EXPECT_FLOAT_EQ(processor.apvts.getParameter(outputID)->getValue(), 0.5f) << "the state's 0 dB";
    EXPECT_FLOAT_EQ(valueOf(outputID), 0.0f);
}

TEST_F(MidiLearn, TimerRunsOnlyWhileLearningOrWhileBindingsExist)
{
    EXPECT_FALSE(manager.isTimerRunning()) << "a fresh instance";

    manager.startLearning();
    EXPECT_TRUE(manager.isTimerRunning());
    EXPECT_EQ(manager.getTimerInterval(), 16);
    manager.finishLearning();
    // The timer is checked after one more tick, with neither learning nor a binding left to keep
    // it going.
    manager.timerCallback();
    EXPECT_FALSE(manager.isTimerRunning()) << "learning cancelled before any binding";

    learnController(manager, 1, 74, wetID);
    manager.timerCallback();
    EXPECT_TRUE(manager.isTimerRunning()) << "a bound controller may move at any time";

    ListenerView host(*processor.apvts.getParameter(wetID));
    manager.handleMidi(controllerBuffer({{1, 74, 0}}));
    // Clearing comes between the controller's message and the tick. Wet has already changed, so
    // its listeners must still be told even though the binding is gone.
    manager.clearAllMappings();
    manager.timerCallback();
    EXPECT_FALSE(manager.isTimerRunning());
    EXPECT_EQ(host.values, std::vector<float>({0.0f})) << "a value set before the bindings went is told";

    // Channel 17 lies outside MIDI's 1 to 16, so no message can match this binding. Both checks
    // below follow the load without a tick: loading itself decides whether the timer runs.
    loadMappingsXml("<MIDI_MAPPINGS><MAP cc=\"74\" ch=\"17\" param=\"wet\"/></MIDI_MAPPINGS>");
    EXPECT_FALSE(manager.isTimerRunning()) << "an inert binding needs no timer";
    loadMappingsXml("<MIDI_MAPPINGS><MAP cc=\"74\" ch=\"1\" param=\"wet\"/></MIDI_MAPPINGS>");
    EXPECT_TRUE(manager.isTimerRunning()) << "restored bindings";
}

// The audio thread's share of MIDI learn, capturing while learning and setting bound parameters
// otherwise, allocates nothing, even for bursts of hundreds of controllers, and whether the host
// bypasses the plug-in or not.
TEST(MidiLearnRealtimeSafety, BlocksCarryingControllersNeverAllocate)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    auto& manager = processor.getMidiLearnManager();
    learnController(manager, 1, 74, depthID);
    learnController(manager, 2, 10, wetID);
    learnController(manager, 16, 1, spaceModeID);
    ProcessorDriver host(processor, 48000.0, 512);

    // Learning is on from block 100 to 199 and off before and after. Each hundred ends with fifty
    // bypassed blocks, so both conditions are met with and without the bypass.
    for (int b = 0; b < 300; ++b)
    {
        if (b == 100)
            manager.startLearning();
        if (b == 200)
            manager.finishLearning();
        host.hostBypasses = b % 100 >= 50;

        // Filled on the test's side, outside the counted block: the buffer may grow here.
        host.midi.clear();
        const auto value = b % 128;
        // Every fiftieth block carries 150 rounds of four controllers, 600 messages, and the
        // others one round. Channel 3 with controller 74 is bound to nothing, so the path for an
        // unmatched controller is counted too.
        const auto numBursts = b % 50 == 0 ? 150 : 1;
        for (int i = 0; i < numBursts; ++i)
            for (const auto& [channel, cc] : {std::pair{1, 74}, {2, 10}, {16, 1}, {3, 74}})
                host.midi.addEvent(juce::MidiMessage::controllerEvent(channel, cc, value), i % 512);
        host.midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);

        {
            // Counts over this inner scope, which leaves out both filling the buffer and the tick
            // below, where notifying listeners may allocate.
            AllocationCounter allocations;
            host.processNoise(0.5f);
            ASSERT_EQ(allocations.count(), 0u) << "block " << b;
        }
        // Ticking after every third block makes the others start with values not yet passed on to
        // the listeners.
        if (b % 3 == 0)
            manager.timerCallback();
    }

    manager.timerCallback();
    // The last block is number 299, and 299 % 128 is 43, so wet ends at 43 / 127, about 0.339. The
    // learning in between was cancelled without binding anything, so the controller still drives
    // it.
    EXPECT_NEAR(processor.apvts.getParameter(wetID)->getValue(), 299 % 128 / 127.0f, 1.0e-4f)
        << "the last value sent";
}

// A bounce runs blocks faster than real time, with no message loop and so no timer tick: a bound
// controller must sound from the block that carries it all the same, as it does in playback.
TEST(MidiLearnBounce, ControllerSoundsFromItsBlockWithoutAMessageLoop)
{
    // The binding travels in the saved state, so the processors that render have it without going
    // through the learning themselves.
    juce::MemoryBlock state;
    {
        TLOndrelUnderwaterEffectAudioProcessor learned;
        learnController(learned.getMidiLearnManager(), 1, 7, outputID);
        learned.getStateInformation(state);
    }

    // Both renders ask for the same output gain of about -11.9 dB, one through the controller and
    // one through the parameter. renderLevel runs no tick, so a controller that waited for one
    // would play at the default 0 dB, far outside the 0.5 dB allowed.
    const auto byController = renderLevel(state, controllerBuffer({{1, 7, 32}}));
    const auto byHost = renderLevel(state, {}, 32.0f / 127.0f);
    EXPECT_NEAR(byController, byHost, 0.5);
}
