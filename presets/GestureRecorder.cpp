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
    const auto overlapped = lastStep != gesture.lastStepAtStart;
    auto recorded = (gesture.continuesBurst || overlapped) && steps.extend(lastStep, change, gesture.began);
    // A gesture that moved nothing (a click on a control) is no step of its own.
    if (!recorded && change.before != change.after)
    {
        EditStep step;
        step.parameters.push_back(change);
        if (const auto id = steps.push(std::move(step), gesture.began); id != 0)
        {
            lastStep = id;
            recorded = true;
        }
    }
    if (recorded)
    {
        lastParameter = parameterIndex;
        lastEndMs = juce::Time::getMillisecondCounter();
    }
}
