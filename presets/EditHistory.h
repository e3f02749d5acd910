#pragma once

#include "AbCompare.h"
#include "SoundSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <functional>
#include <vector>

/**
    Undo and redo of what the user does in the window, one step per finished action: a drag of a
    control, a burst of the mouse wheel or a typed value (each one gesture of the parameter), a
    preset load, a reset, an A/B switch or copy. A step holds the settings before it: every
    parameter's value, the current preset and the A/B slots.

    Only the window's gestures and the actions it runs through record() count: host automation,
    bound MIDI controllers and host restores set parameters without a gesture and are not recorded,
    and a host restore forgets every step (clear()). The history belongs to the instance, outlives
    the window and is not saved with the project.

    The parameters tell of gestures while they hold locks of their own, and a host restoring a state
    on another thread holds the plug-in state's lock while it sets the parameters: so a gesture reads
    only the parameters, and its step takes the current preset and the A/B slots (which no gesture
    changes) once the message loop comes round, or before anything else the history does.

    Everything but clear() runs on the message thread.
*/
class EditHistory : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    /** The most steps kept; the oldest go first. */
    static constexpr int kMaxSteps = 200;

    /** Gestures of one control that start within this time of the last one's end make one step
        with it: the mouse wheel sends a gesture per notch, and a burst of them is one action. */
    static constexpr juce::uint32 kBurstMs = 400;

    /** All three must outlive the history. */
    EditHistory(PluginState& state, PresetManager& presets, AbCompare& compare);
    ~EditHistory() override;

    /** Runs an action of the user's (a preset load, a reset, a typed value, an A/B switch or copy)
        as one step, its parameters' gestures included. */
    void record(const std::function<void()>& action);

    bool canUndo() const;
    bool canRedo() const;

    /** Puts back the settings before the last step; the step can be redone. */
    void undo();
    /** Does the last undone step again. */
    void redo();

    /** Forgets every step, as after a host restored a state. Any thread. */
    void clear();

private:
    struct Settings
    {
        SoundSnapshot sound;
        juce::ValueTree slots;

        bool operator==(const Settings& other) const;
    };

    Settings capture() const;
    std::vector<float> parameterValues() const;
    void apply(const Settings& settings);
    void addStep(Settings before);
    void step(std::deque<Settings>& from, std::deque<Settings>& to);

    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    /** Completes the steps of the finished gestures. */
    void handleAsyncUpdate() override;

    PluginState& state;
    PresetManager& presets;
    AbCompare& compare;
    const juce::Array<juce::AudioProcessorParameter*>& parameters;

    // Guards the stacks and the step of a finished gesture, which a host restore clears from any
    // thread. Nothing else is locked while it is held.
    juce::CriticalSection lock;
    std::deque<Settings> undoSteps, redoSteps;
    // The values before each finished gesture whose step is not completed yet, oldest first.
    std::vector<std::vector<float>> finishedGestureSteps;
    std::vector<float> valuesBeforeGesture;
    int gesturesInProgress = 0;
    bool applying = false; // gestures are part of a step being applied or recorded
    // The control of the last step made of gestures and when its gesture ended, to join a burst.
    int lastGestureParameter = -1;
    juce::uint32 lastGestureEndMs = 0;
    bool gestureJoinsLastStep = false;

    JUCE_DECLARE_NON_COPYABLE(EditHistory)
};
