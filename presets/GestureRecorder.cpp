#include "GestureRecorder.h"

GestureRecorder::GestureRecorder(const juce::Array<juce::AudioProcessorParameter*>& parameterList,
                                 UndoStack& stack)
    : parameters(parameterList), steps(stack), gestures((size_t)parameterList.size())
{
    for (auto* parameter : parameters)
        parameter->addListener(this);
}

GestureRecorder::~GestureRecorder()
{
    for (auto* parameter : parameters)
        parameter->removeListener(this);
}

void GestureRecorder::ignoreDuring(const std::function<void()>& action)
{
    const juce::ScopedValueSetter<bool> wholeStep(ignoring, true);
    action();
}

void GestureRecorder::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (ignoring || !juce::isPositiveAndBelow(parameterIndex, (int)gestures.size()))
        return;
    if (gestureIsStarting)
        begin(parameterIndex);
    else
        end(parameterIndex);
}

void GestureRecorder::begin(int parameterIndex)
{
    // A gesture of this parameter still open had its end lost with its window: this one replaces it.
    auto& gesture = gestures[(size_t)parameterIndex];
    gesture.isOpen = true;
    gesture.valueBefore = parameters[parameterIndex]->getValue();
    gesture.began = steps.getEra();
    gesture.lastStepAtStart = lastStep;
    gesture.continuesBurst =
        parameterIndex == lastParameter && juce::Time::getMillisecondCounter() - lastEndMs < kBurstMs;
}

void GestureRecorder::end(int parameterIndex)
{
    auto& gesture = gestures[(size_t)parameterIndex];
    if (!gesture.isOpen)
        return;
    gesture.isOpen = false;

    const EditStep::ParameterChange change{parameterIndex, gesture.valueBefore,
                                           parameters[parameterIndex]->getValue()};
    if (joinLastStep(gesture, change) || startStep(change, gesture.began))
    {
        lastParameter = parameterIndex;
        lastEndMs = juce::Time::getMillisecondCounter();
    }
}

bool GestureRecorder::joinLastStep(const OpenGesture& gesture, const EditStep::ParameterChange& change)
{
    // A later notch of a burst, or a gesture during which another one made a step.
    const auto overlapped = lastStep != gesture.lastStepAtStart;
    return (gesture.continuesBurst || overlapped) && steps.extend(lastStep, change, gesture.began);
}

bool GestureRecorder::startStep(const EditStep::ParameterChange& change, UndoStack::Era began)
{
    // A gesture that moved nothing (a click on a control) is no step of its own.
    if (change.before == change.after)
        return false;
    EditStep step;
    step.parameters.push_back(change);
    const auto id = steps.push(std::move(step), began);
    if (id != 0)
        lastStep = id;
    return id != 0;
}
