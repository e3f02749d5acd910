#include "EditHistory.h"

EditHistory::EditHistory(PluginState& pluginState, PresetManager& presetManager, AbCompare& abCompare)
    : state(pluginState), presets(presetManager), compare(abCompare),
      parameters(pluginState.parameters.processor.getParameters())
{
}

void EditHistory::record(const std::function<void()>& action)
{
    const auto run = beginRun();
    // The action's own gestures are part of this step.
    gestures.ignoreDuring(action);
    keepRun(run);
}

EditHistory::Run EditHistory::beginRun() const
{
    Run run;
    run.began = steps.getEra();
    run.before = capture();
    return run;
}

void EditHistory::keepRun(const Run& run)
{
    const auto& before = run.before;
    const auto after = capture();
    if (auto step = EditStep::between(before.sound, before.slots, after.sound, after.slots); !step.isEmpty())
        steps.push(std::move(step), run.began);
}

void EditHistory::revertRun(const Run& run)
{
    state.changeAsOne(
        [this, &run]
        {
            // A host restore since the run began set a sound of the host's own, which no undo or
            // cancelled run of the user's may take back.
            if (run.began != steps.getEra())
                return;
            const auto now = capture();
            const auto& before = run.before;
            if (const auto step = EditStep::between(now.sound, now.slots, before.sound, before.slots);
                !step.isEmpty())
                apply(step);
        });
}

bool EditHistory::canUndo() const
{
    return steps.canUndo();
}

bool EditHistory::canRedo() const
{
    return steps.canRedo();
}

void EditHistory::undo()
{
    // Under the state's lock from taking the step to putting it back, so that a host restore on
    // another thread cannot clear the stacks in between and find the step redoable after it.
    state.changeAsOne(
        [this]
        {
            if (const auto step = steps.undo())
                apply(step->reversed());
        });
}

void EditHistory::redo()
{
    state.changeAsOne(
        [this]
        {
            if (const auto step = steps.redo())
                apply(*step);
        });
}

void EditHistory::clear()
{
    state.changeAsOne([this] { steps.clear(); });
}

EditHistory::Settings EditHistory::capture() const
{
    return {SoundSnapshot::capture(state), compare.getSlots()};
}

void EditHistory::apply(const EditStep& step)
{
    // No gestures: the host hears each value as it hears its own automation, and no step is made.
    for (const auto& change : step.parameters)
        if (auto* parameter = parameters[change.index]; parameter->getValue() != change.after)
            parameter->setValueNotifyingHost(change.after);

    for (const auto& change : step.properties)
        state.setOrRemoveProperty(change.name, change.after);
    if (step.slotsAfter.isValid())
        compare.setSlots(step.slotsAfter);

    if (!step.properties.empty())
    {
        presets.syncWithStoredPresetIndex();
        presets.storedPresetMayHaveChanged(); // the windows show the preset's name again
    }
}
