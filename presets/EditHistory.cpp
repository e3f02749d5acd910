#include "EditHistory.h"

#include "StateIdentifiers.h"

bool EditHistory::Settings::operator==(const Settings& other) const
{
    return values == other.values && presetIndex == other.presetIndex && presetName == other.presetName;
}

EditHistory::EditHistory(PluginState& pluginState, PresetManager& presetManager)
    : state(pluginState), presets(presetManager), parameters(pluginState.parameters.processor.getParameters())
{
    for (auto* parameter : parameters)
        parameter->addListener(this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : parameters)
        parameter->removeListener(this);
}

void EditHistory::record(const std::function<void()>& action)
{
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
    return !undoSteps.empty();
}

bool EditHistory::canRedo() const
{
    const juce::ScopedLock hold(lock);
    return !redoSteps.empty();
}

void EditHistory::undo()
{
    step(undoSteps, redoSteps);
}

void EditHistory::redo()
{
    step(redoSteps, undoSteps);
}

void EditHistory::clear()
{
    const juce::ScopedLock hold(lock);
    undoSteps.clear();
    redoSteps.clear();
}

EditHistory::Settings EditHistory::capture() const
{
    Settings settings;
    for (auto* parameter : parameters)
        settings.values.push_back(parameter->getValue());
    settings.presetIndex = state.getProperty(StateIds::presetIndex);
    settings.presetName = state.getProperty(StateIds::presetName);
    return settings;
}

void EditHistory::apply(const Settings& settings)
{
    // As the window sets them, so that the host records each change; not a step of its own.
    const juce::ScopedValueSetter<bool> notRecorded(applying, true);
    for (int i = 0; i < juce::jmin(parameters.size(), (int)settings.values.size()); ++i)
    {
        auto* parameter = parameters[i];
        if (parameter->getValue() == settings.values[(size_t)i])
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(settings.values[(size_t)i]);
        parameter->endChangeGesture();
    }

    for (const auto& [id, value] : {std::pair{StateIds::presetIndex, settings.presetIndex},
                                    std::pair{StateIds::presetName, settings.presetName}})
    {
        if (value.isVoid())
            state.removeProperty(id);
        else
            state.setProperty(id, value);
    }
    presets.syncWithStoredPresetIndex();
    presets.storedPresetMayHaveChanged(); // the windows show the preset's name again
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
            beforeGesture = capture();
        return;
    }
    if (gesturesInProgress == 0 || --gesturesInProgress > 0)
        return;
    if (gestureJoinsLastStep || !(beforeGesture == capture()))
    {
        if (!gestureJoinsLastStep)
            addStep(std::move(beforeGesture));
        lastGestureParameter = parameterIndex;
        lastGestureEndMs = now;
    }
}
