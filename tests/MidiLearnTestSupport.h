#pragma once

#include "MidiLearnManager.h"

#include <initializer_list>
#include <ostream>

/** A controller change as it arrives from a host: 1-based channel, controller number, value. */
struct ControllerEvent
{
    int channel;
    int cc;
    int value;
};

/** A MIDI buffer holding the given controller changes, in order. */
inline juce::MidiBuffer controllerBuffer(std::initializer_list<ControllerEvent> events)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& e : events)
        midi.addEvent(juce::MidiMessage::controllerEvent(e.channel, e.cc, e.value), position++);
    return midi;
}

/** Goes through a whole learn session, as the overlay would, binding the controller to `param`. */
inline void learnController(MidiLearnManager& manager, int channel, int cc, const juce::String& param)
{
    manager.startLearning();
    manager.handleMidi(controllerBuffer({{channel, cc, 0}}));
    manager.timerCallback();
    manager.bindLearnedController(param);
    manager.finishLearning();
}

/** Readable mapping lists in failure messages. */
inline void PrintTo(const MidiLearnManager::Mapping& m, std::ostream* os)
{
    *os << "{cc " << m.cc << ", ch " << m.ch << ", " << m.param << "}";
}
