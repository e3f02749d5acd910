#include "EditHistory.h"

bool EditHistory::Settings::operator==(const Settings& other) const
{
    return sound == other.sound && slots.isEquivalentTo(other.slots);
}

EditHistory::EditHistory(PluginState& pluginState, PresetManager& presetManager, AbCompare& abCompare)
    : state(pluginState), presets(presetManager), compare(abCompare),
      parameters(pluginState.parameters.processor.getParameters())
{
    for (auto* parameter : parameters)
        parameter->addListener(this);
}

EditHistory::~EditHistory()
{
    cancelPendingUpdate();
    for (auto* parameter : parameters)
        parameter->removeListener(this);
}

void EditHistory::record(const std::function<void()>& action)
{
    handleUpdateNowIfNeeded(); // a finished gesture's step comes first
    lastGestureParameter = -1;
    auto before = capture();
    {
        // The action's own gestures are part of this step.
        const juce::ScopedValueSetter<bool> oneStep(applying, true);
        action();
    }
    if (!(before == capture()))
        addStep(std::move(before));
}

bool EditHistory::canUndo() const
{
    const juce::ScopedLock hold(lock);
    return !undoSteps.empty() || !finishedGestureSteps.empty();
}

bool EditHistory::canRedo() const
{
    const juce::ScopedLock hold(lock);
    return !redoSteps.empty();
}

void EditHistory::undo()
{
    handleUpdateNowIfNeeded();
    step(undoSteps, redoSteps);
}

void EditHistory::redo()
{
    handleUpdateNowIfNeeded();
    step(redoSteps, undoSteps);
}

void EditHistory::clear()
{
    const juce::ScopedLock hold(lock);
    undoSteps.clear();
    redoSteps.clear();
    finishedGestureSteps.clear();
}

EditHistory::Settings EditHistory::capture() const
{
    return {SoundSnapshot::capture(state), compare.getSlots()};
}

std::vector<float> EditHistory::parameterValues() const
{
    std::vector<float> values;
    for (auto* parameter : parameters)
        values.push_back(parameter->getValue());
    return values;
}

void EditHistory::apply(const Settings& settings)
{
    // As the window sets them, so that the host records each change; not a step of its own.
    const juce::ScopedValueSetter<bool> notRecorded(applying, true);
    settings.sound.apply(state, presets);
    compare.setSlots(settings.slots);
}

void EditHistory::addStep(Settings before)
{
    const juce::ScopedLock hold(lock);
    undoSteps.push_back(std::move(before));
    if ((int)undoSteps.size() > kMaxSteps)
        undoSteps.pop_front();
    redoSteps.clear(); // a new step ends what could be redone
}

void EditHistory::step(std::deque<Settings>& from, std::deque<Settings>& to)
{
    lastGestureParameter = -1; // what comes next is a step of its own
    Settings target;
    {
        const juce::ScopedLock hold(lock);
        if (from.empty())
            return;
        target = std::move(from.back());
        from.pop_back();
    }
    auto current = capture();
    apply(target);
    const juce::ScopedLock hold(lock);
    to.push_back(std::move(current));
}

void EditHistory::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    // Gestures come from the window, on the message thread. Several may overlap (a control that
    // moves two parameters); the step spans them all.
    if (applying)
        return;
    const auto now = juce::Time::getMillisecondCounter();
    if (gestureIsStarting)
    {
        if (gesturesInProgress++ > 0)
            return;
        gestureJoinsLastStep =
            parameterIndex == lastGestureParameter && now - lastGestureEndMs < kBurstMs && canUndo();
        if (!gestureJoinsLastStep)
            valuesBeforeGesture = parameterValues();
        return;
    }
    if (gesturesInProgress == 0 || --gesturesInProgress > 0)
        return;
    if (gestureJoinsLastStep || valuesBeforeGesture != parameterValues())
    {
        if (!gestureJoinsLastStep)
        {
            {
                const juce::ScopedLock hold(lock);
                finishedGestureSteps.push_back(std::move(valuesBeforeGesture));
            }
            triggerAsyncUpdate();
        }
        lastGestureParameter = parameterIndex;
        lastGestureEndMs = now;
    }
}

void EditHistory::handleAsyncUpdate()
{
    std::vector<std::vector<float>> finished;
    {
        const juce::ScopedLock hold(lock);
        finished.swap(finishedGestureSteps);
    }
    // Gestures move parameters only: the preset and the slots before each were those of now.
    for (auto& valuesBefore : finished)
    {
        auto before = capture();
        before.sound.values = std::move(valuesBefore);
        addStep(std::move(before));
    }
}
