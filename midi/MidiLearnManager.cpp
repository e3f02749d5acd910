#include "MidiLearnManager.h"

#include "StateIdentifiers.h"

#include <algorithm>

namespace
{
struct ControllerChange
{
    int channelIndex; // 0-based
    int controller;
    int value;
};

/** Hosts may pass raw bytes through: only a complete controller message whose data bytes are
    7-bit counts, so that a value can never leave the 0..1 range of a parameter. */
bool readControllerChange(const juce::MidiMessageMetadata& event, ControllerChange& change) noexcept
{
    if (event.numBytes < 3 || (event.data[0] & 0xF0) != 0xB0)
        return false;
    if (event.data[1] > 0x7F || event.data[2] > 0x7F)
        return false;

    change = {event.data[0] & 0x0F, event.data[1], event.data[2]};
    return true;
}

bool isBindable(const MidiLearnManager::Mapping& mapping)
{
    return mapping.ch >= 1 && mapping.ch <= MidiLearnManager::numChannels && mapping.cc >= 0 &&
           mapping.cc < MidiLearnManager::numControllers;
}
} // namespace

MidiLearnManager::MidiLearnManager(juce::AudioProcessorValueTreeState& parameterTree,
                                   juce::CriticalSection& lockForState)
    : apvts(parameterTree), stateLock(lockForState),
      valueWaiting(static_cast<size_t>(parameterTree.processor.getParameters().size()))
{
    for (auto& row : atomicTable)
        for (auto& entry : row)
            entry.store(nullptr, std::memory_order_relaxed);
}

MidiLearnManager::~MidiLearnManager()
{
    stopTimer();
}

void MidiLearnManager::timerCallback()
{
    // Looked at before the values are sent: if nothing kept the timer busy then, no handler can set
    // a parameter any more, and what the earlier ones set is sent below, before the timer stops.
    const auto hadWork = timerHasWork();
    sendWaitingValues();
    completeCapture();
    if (!hadWork)
        stopTimerUnlessItHasWork();
}

// The audio thread cannot start a timer or post a message without taking a lock, so it cannot wake
// the message thread when a controller moves. The timer therefore runs whenever work may come: while
// waiting for a controller to learn, and while bindings exist, since a bound controller may move at
// any time. An instance without bindings, the usual case, runs no timer at all.
bool MidiLearnManager::timerHasWork() const
{
    if (learnState == WaitingForMidi || hasBindings.load(std::memory_order_acquire))
        return true;

    // Pairs with the fence in applyBoundControllers(): either this sees a handler that may still
    // have found a binding in the table, or that handler finds the table as empty as it is now.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return handlersApplying.load(std::memory_order_acquire) > 0;
}

void MidiLearnManager::stopTimerUnlessItHasWork()
{
    // Under the lock the table is rebuilt with, so that bindings loaded meanwhile on another thread
    // start the timer after this stop, not before it.
    const juce::ScopedLock lock(stateLock);
    if (!timerHasWork())
        stopTimer();
}

void MidiLearnManager::sendWaitingValues()
{
    const auto& parameters = apvts.processor.getParameters();
    for (auto i = 0; i < parameters.size(); ++i)
    {
        if (!valueWaiting[static_cast<size_t>(i)].exchange(false, std::memory_order_acquire))
            continue;

        // The current value rather than the controller's: if the host or the window has set one
        // since, it stands. No gesture: a controller has no notion of grabbing and releasing a control.
        auto* parameter = parameters.getUnchecked(i);
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
    }
}

void MidiLearnManager::completeCapture()
{
    if (learnState != WaitingForMidi || !captured.load(std::memory_order_acquire))
        return;

    learnedCC = capturedCC.load(std::memory_order_relaxed);
    learnedChannel = capturedChannel.load(std::memory_order_relaxed);
    captured.store(false, std::memory_order_release);
    setLearnState(WaitingForControl);
    notifyStateChanged();
}

void MidiLearnManager::startLearning()
{
    captured.store(false, std::memory_order_release);
    learnedCC = -1;
    learnedChannel = -1;
    setLearnState(WaitingForMidi);
    startTimer(timerIntervalMs);
    notifyStateChanged();
}

void MidiLearnManager::bindLearnedController(const juce::String& parameterID)
{
    if (parameterID.isEmpty() || learnState != WaitingForControl || learnedCC < 0)
        return;

    // One controller drives at most one parameter and a parameter answers to at most one
    // controller: the newest binding replaces both kinds of conflict.
    const auto conflicts = [this, &parameterID](const Mapping& m)
    { return (m.cc == learnedCC && m.ch == learnedChannel) || m.param == parameterID; };
    {
        const juce::ScopedLock lock(stateLock);
        mappings.erase(std::remove_if(mappings.begin(), mappings.end(), conflicts), mappings.end());
        mappings.push_back({learnedCC, learnedChannel, parameterID});
        rebuildAtomicTable();
        saveToState();
    }
    lastMappedParam = parameterID;
    setLearnState(Mapped);
    notifyStateChanged();
}

void MidiLearnManager::finishLearning()
{
    captured.store(false, std::memory_order_release);
    setLearnState(Idle);
    notifyStateChanged();
}

void MidiLearnManager::clearAllMappings()
{
    const juce::ScopedLock lock(stateLock);
    mappings.clear();
    rebuildAtomicTable();
    saveToState();
}

void MidiLearnManager::rebuildAtomicTable()
{
    const juce::ScopedLock lock(stateLock);
    // The audio thread takes no lock: a controller arriving while the table is cleared and refilled
    // may find its slot empty and be ignored, which is harmless.
    for (auto& row : atomicTable)
        for (auto& entry : row)
            entry.store(nullptr, std::memory_order_release);

    auto bindsAnything = false;
    for (const auto& mapping : mappings)
        if (isBindable(mapping))
            if (auto* parameter = apvts.getParameter(mapping.param))
            {
                atomicTable[static_cast<size_t>(mapping.ch - 1)][static_cast<size_t>(mapping.cc)].store(
                    parameter, std::memory_order_release);
                bindsAnything = true;
            }

    hasBindings.store(bindsAnything, std::memory_order_release);
    if (bindsAnything)
        startTimer(timerIntervalMs);
}

void MidiLearnManager::saveToState()
{
    const juce::ScopedLock lock(stateLock);
    writeMappingsTo(apvts.state);
}

void MidiLearnManager::writeMappingsTo(juce::ValueTree& state) const
{
    const juce::ScopedLock lock(stateLock);
    for (auto i = state.getNumChildren(); --i >= 0;)
        if (state.getChild(i).hasType(StateIds::midiMappings))
            state.removeChild(i, nullptr);

    juce::ValueTree list(StateIds::midiMappings);
    for (const auto& mapping : mappings)
        list.appendChild(juce::ValueTree(StateIds::map, {{StateIds::mapController, mapping.cc},
                                                         {StateIds::mapChannel, mapping.ch},
                                                         {StateIds::mapParameter, mapping.param}}),
                         nullptr);
    state.appendChild(list, nullptr);
}

void MidiLearnManager::loadFromState()
{
    const juce::ScopedLock lock(stateLock);
    mappings.clear();
    for (const auto& child : apvts.state.getChildWithName(StateIds::midiMappings))
        mappings.push_back({static_cast<int>(child.getProperty(StateIds::mapController, -1)),
                            static_cast<int>(child.getProperty(StateIds::mapChannel, -1)),
                            child.getProperty(StateIds::mapParameter, juce::String()).toString()});
    rebuildAtomicTable();
}

void MidiLearnManager::handleMidi(const juce::MidiBuffer& midi) noexcept
{
    if (audioLearnState.load(std::memory_order_acquire) == WaitingForMidi)
        captureFirstController(midi);
    else
        applyBoundControllers(midi);
}

void MidiLearnManager::captureFirstController(const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        ControllerChange change;
        if (!readControllerChange(event, change))
            continue;
        if (captured.load(std::memory_order_acquire))
            return;

        capturedCC.store(change.controller, std::memory_order_relaxed);
        capturedChannel.store(change.channelIndex + 1, std::memory_order_relaxed);
        captured.store(true, std::memory_order_release);
        return;
    }
}

void MidiLearnManager::applyBoundControllers(const juce::MidiBuffer& midi) noexcept
{
    handlersApplying.fetch_add(1, std::memory_order_relaxed);
    // Pairs with the fence in timerHasWork(), which must not stop the timer while a value set here
    // may still be waiting.
    std::atomic_thread_fence(std::memory_order_seq_cst);

    for (const auto event : midi)
    {
        ControllerChange change;
        if (!readControllerChange(event, change))
            continue;

        auto* parameter =
            atomicTable[static_cast<size_t>(change.channelIndex)][static_cast<size_t>(change.controller)]
                .load(std::memory_order_acquire);
        if (parameter != nullptr)
            applyControllerValue(*parameter, change.value);
    }

    handlersApplying.fetch_sub(1, std::memory_order_release);
}

void MidiLearnManager::applyControllerValue(juce::AudioProcessorParameter& parameter, int value) noexcept
{
    // JUCE's parameter types store the value in an atomic and call no listener here: those take
    // locks and reach the host, so they hear of it from the timer.
    parameter.setValue(static_cast<float>(value) / 127.0f);
    valueWaiting[static_cast<size_t>(parameter.getParameterIndex())].store(true, std::memory_order_release);
}

void MidiLearnManager::setLearnState(LearnState newState)
{
    learnState = newState;
    audioLearnState.store(newState, std::memory_order_release);
}

void MidiLearnManager::notifyStateChanged()
{
    if (onStateChanged)
        onStateChanged();
}
