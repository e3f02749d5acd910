#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Guides the user through a MIDI learn over the whole editor.
    (Placeholder: the overlay arrives with MIDI learn from the window.)
*/
class MidiLearnOverlay : public juce::Component
{
public:
    MidiLearnOverlay() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiLearnOverlay)
};
