#pragma once

#include "AbCompare.h"
#include "GestureRecorder.h"
#include "UndoStack.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    Undo and redo of what the user does in the window, one step per finished action: a drag of a
    control, a burst of the mouse wheel or a typed value (each one gesture of the parameter, made
    into steps by a GestureRecorder), a preset load, a reset, an A/B switch or copy (each run
    through record()). The steps are kept in an UndoStack.

    A step holds what its action changed, before and after (see EditStep): undo puts back the
    "before" of those and nothing else, redo the "after". Both set the parameters as the host sets
    them, so that the host hears each new value but no gesture: a host writing automation would
    otherwise write the undo into its lanes as a move of the user's. Neither is a step of its own.
    Each undo and redo is one change of the plug-in state (see PluginState::changeAsOne()), so a
    host saving on another thread never stores half of one.

    Host automation, bound MIDI controllers and host restores set parameters without a gesture and
    are not recorded, and a host restore forgets every step (clear()). The history belongs to the
    instance, outlives the window and is not saved with the project.

    Everything but clear() runs on the message thread.
*/
class EditHistory
{
public:
    /** Gestures of one control within this time of each other make one step. */
    static constexpr auto kBurstMs = GestureRecorder::kBurstMs;

    /** All three must outlive the history. */
    EditHistory(PluginState& state, PresetManager& presets, AbCompare& compare);

    /** Runs an action of the user's (a preset load, a reset, a typed value, an A/B switch or copy)
        as one step, its parameters' gestures included. */
    void record(const std::function<void()>& action);

    /** The sound and the slots as they were when a run of actions began: a visit to the preset
        browser, which loads one preset after another for the user to hear. */
    class Run
    {
        friend class EditHistory;
        UndoStack::Era began;
        struct Settings
        {
            SoundSnapshot sound;
            juce::ValueTree slots;
        } before;
    };

    /** Starts a run of actions that becomes one step when it is kept. */
    Run beginRun() const;
    /** Makes one step of everything changed since `run` began; nothing when nothing changed. */
    void keepRun(const Run& run);
    /** Puts back everything changed since `run` began, as one change of the state; no step. After
        a host restore (clear()) since then, nothing: the host's sound stands. */
    void revertRun(const Run& run);

    bool canUndo() const;
    bool canRedo() const;

    /** Puts back what the last step changed, as it was before; the step can be redone. */
    void undo();
    /** Does the last undone step again. */
    void redo();

    /** Forgets every step, as after a host restored a state. Any thread but the audio thread. */
    void clear();

private:
    using Settings = Run::Settings;

    Settings capture() const;
    /** Makes the step's "after" current, as one change of the state. */
    void apply(const EditStep& step);

    PluginState& state;
    PresetManager& presets;
    AbCompare& compare;
    const juce::Array<juce::AudioProcessorParameter*>& parameters;
    UndoStack steps;
    // Declared after the stack, so that it stops listening before the stack goes.
    GestureRecorder gestures{parameters, steps};

    JUCE_DECLARE_NON_COPYABLE(EditHistory)
};
