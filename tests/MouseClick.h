#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A single left click at a point of a component, as JUCE delivers it to mouseDown(). */
inline juce::MouseEvent mouseClickAt(juce::Component& component, juce::Point<int> position)
{
    const auto now = juce::Time::getCurrentTime();
    const auto where = position.toFloat();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), where,
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
        now, where, now, 1, false);
}
