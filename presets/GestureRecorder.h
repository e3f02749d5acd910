#pragma once

#include "UndoStack.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/**
    Turns the window's parameter gestures into steps of an UndoStack: a drag of a control, a burst
    of the mouse wheel or any other gesture of one parameter is a step holding that parameter's
    value before and after it. Host automation, bound MIDI controllers and host restores set
    parameters without a gesture and make no step.

    Each parameter's gesture is followed on its own, so a gesture whose end never comes (its window
    closed in the middle of a drag) holds up no other, and the parameter's next gesture starts
    afresh. Gestures that overlap (a control that moves two parameters) make one step. A gesture
    under way when the stack is cleared (a host restored a state) makes no step: its "before"
    belongs to the state the host replaced.

    JUCE tells of a gesture while it holds the parameter's own lock, and a host restore, an undo or
    an A/B switch sets the parameters while holding the plug-in state's lock: so nothing here takes
    the plug-in state's lock, or reads anything but the parameters. A gesture's step needs nothing
    else, and goes straight to the stack.

    Gestures come from the window, on the message thread; everything here runs there.
*/
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    /** Gestures of one control that start within this time of the last one's end make one step
        with it: the mouse wheel sends a gesture per notch, and a burst of them is one action. */
    static constexpr juce::uint32 kBurstMs = 400;

    /** Follows every parameter of the list; both must outlive the recorder. */
    GestureRecorder(const juce::Array<juce::AudioProcessorParameter*>& parameters, UndoStack& steps);
    ~GestureRecorder() override;

    /** Runs `action` with its gestures left out, for a step recorded whole. */
    void ignoreDuring(const std::function<void()>& action);

private:
    struct OpenGesture
    {
        bool isOpen = false;
        float valueBefore = 0.0f;
        UndoStack::Era began = 0;
        // The last step this recorder made when the gesture began: another one made before it ends
        // means the two overlapped.
        UndoStack::StepId lastStepAtStart = 0;
        bool continuesBurst = false;
    };

    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    void begin(int parameterIndex);
    void end(int parameterIndex);
    /** Adds the change to the last step, where the gesture continues it; returns whether it did. */
    bool joinLastStep(const OpenGesture& gesture, const EditStep::ParameterChange& change);
    /** Makes the change a step of its own, where it changed anything; returns whether it did. */
    bool startStep(const EditStep::ParameterChange& change, UndoStack::Era began);

    const juce::Array<juce::AudioProcessorParameter*>& parameters;
    UndoStack& steps;
    std::vector<OpenGesture> gestures; // one per parameter
    bool ignoring = false;
    UndoStack::StepId lastStep = 0;
    // The control whose gesture ended last in a step, and when, to join a burst.
    int lastParameter = -1;
    juce::uint32 lastEndMs = 0;

    JUCE_DECLARE_NON_COPYABLE(GestureRecorder)
};
