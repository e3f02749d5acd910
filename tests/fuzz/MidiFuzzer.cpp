// Drives the MIDI learn manager with arbitrary MIDI bytes interleaved with learn operations, timer
// ticks and state round trips, the way a host and a user would.
//
// The input is a program: each operation is one byte, some followed by arguments. Beyond surviving,
// the handler must never allocate, every parameter must stay in range, the binding rules must hold
// (one controller per parameter, one parameter per controller) and a bound controller must set its
// parameter in its own block, the tree's copy following at the next timer tick.

#include "FuzzChecks.h"
#include "ParameterIDs.h"

#include <sanitizer/allocator_interface.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

namespace
{
using Processor = TLOndrelUnderwaterEffectAudioProcessor;
using Mapping = MidiLearnManager::Mapping;

// Per thread: JUCE's timer thread allocates on its own while the handler runs.
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void onMalloc(const volatile void*, size_t)
{
    if (countingAllocations)
        ++allocationCount;
}

void onFree(const volatile void*) {}

/** Reads the program's bytes; past the end every read gives 0. */
class Program
{
public:
    Program(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool hasMore() const { return position < size; }
    int next() { return position < size ? data[position++] : 0; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

const juce::String& parameterIDFor(int selector)
{
    static const juce::String unknownID{"noSuchParameter"}, emptyID;
    static const juce::String* const ids[] = {
        &onID,         &inputID,         &mixID,         &outputID,    &wavesModeID, &wavesRateID,
        &wavesDepthID, &wavesFeedbackID, &wavesSpreadID, &depthID,     &resonanceID, &slopeID,
        &lfoShapeID,   &lfoRateID,       &lfoDepthID,    &spaceModeID, &preDelayID,  &dampID,
        &toneID,       &wetID,           &unknownID,     &emptyID,
    };
    return *ids[static_cast<size_t>(selector) % std::size(ids)];
}

class Session
{
public:
    Session(Program& program, Processor& processor) : program(program), processor(processor) {}

    void run()
    {
        while (program.hasMore())
        {
            perform(program.next() % 8);
            requireInvariants();
        }
    }

private:
    void perform(int operation)
    {
        switch (operation)
        {
        case 0:
            manager.startLearning();
            break;
        case 1:
            bind(parameterIDFor(program.next()));
            break;
        case 2:
            manager.finishLearning();
            break;
        case 3:
            manager.clearAllMappings();
            break;
        case 4:
            manager.timerCallback();
            break;
        case 5:
            handle(readMidi());
            break;
        case 6:
            roundTripState();
            break;
        default:
            driveMapping(program.next(), program.next() & 0x7F);
            break;
        }
    }

    juce::MidiBuffer readMidi()
    {
        juce::MidiBuffer midi;
        const auto numEvents = program.next() % 32;
        for (int i = 0; i < numEvents; ++i)
        {
            std::uint8_t bytes[4];
            const auto length = 1 + program.next() % 4;
            for (int b = 0; b < length; ++b)
                bytes[b] = static_cast<std::uint8_t>(program.next());
            midi.addEvent(bytes, length, i);
        }
        return midi;
    }

    void handle(const juce::MidiBuffer& midi)
    {
        allocationCount = 0;
        countingAllocations = true;
        manager.handleMidi(midi);
        countingAllocations = false;
        require(allocationCount == 0, "the audio-thread handler never allocates");
    }

    void bind(const juce::String& parameterID)
    {
        const auto canBind = manager.getLearnState() == MidiLearnManager::WaitingForControl &&
                             manager.getLearnedCC() >= 0 && parameterID.isNotEmpty();
        const auto before = manager.getMappings();
        manager.bindLearnedController(parameterID);

        if (!canBind)
        {
            require(manager.getMappings() == before, "an ignored bind changes no mapping");
            return;
        }
        require(manager.getLearnState() == MidiLearnManager::Mapped, "a bind moves on to Mapped");
        require(manager.getMappings().back() ==
                    Mapping{manager.getLearnedCC(), manager.getLearnedChannel(), parameterID},
                "a bind appends the learned controller");
    }

    void roundTripState()
    {
        const auto mappings = manager.getMappings();
        const auto learnState = manager.getLearnState();
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        require(manager.getMappings() == mappings, "a state round trip keeps the mappings");
        require(manager.getLearnState() == learnState, "a state round trip leaves learning alone");
    }

    /** Sends a controller of an existing binding: its parameter holds the value at once, and the
        tree's copy follows at the next tick. */
    void driveMapping(int selector, int value)
    {
        const auto& mappings = manager.getMappings();
        if (mappings.empty() || manager.getLearnState() == MidiLearnManager::WaitingForMidi)
            return;
        const auto mapping = mappings[static_cast<size_t>(selector) % mappings.size()];
        auto* parameter = processor.apvts.getParameter(mapping.param);
        if (parameter == nullptr)
            return;

        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(mapping.ch, mapping.cc, value), 0);
        handle(midi);
        const auto& range = parameter->getNormalisableRange();
        const auto expected =
            range.snapToLegalValue(range.convertFrom0to1(static_cast<float>(value) / 127.0f));
        const auto tolerance = 1.0e-5f * (range.end - range.start);
        require(std::abs(parameter->convertFrom0to1(parameter->getValue()) - expected) <= tolerance,
                "a bound controller sets its parameter in its own block");

        manager.timerCallback();
        const auto actual = processor.apvts.getRawParameterValue(mapping.param)->load();
        require(std::abs(actual - expected) <= tolerance, "the tree's copy follows at the next tick");
    }

    void requireInvariants()
    {
        const auto state = manager.getLearnState();
        require(state >= MidiLearnManager::Idle && state <= MidiLearnManager::Mapped, "a known learn state");
        requireParametersInRange(processor);

        std::set<std::pair<int, int>> controllers;
        std::set<juce::String> parameters;
        for (const auto& m : manager.getMappings())
        {
            require(controllers.insert({m.cc, m.ch}).second, "one parameter per controller");
            require(parameters.insert(m.param).second, "one controller per parameter");
        }
    }

    Program& program;
    Processor& processor;
    MidiLearnManager& manager = processor.getMidiLearnManager();
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto& instance = *new ReusedProcessor(); // never destroyed: lives until the fuzzer exits
    Program program(data, size);
    Session(program, instance.reset()).run();
    return 0;
}
