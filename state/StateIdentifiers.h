#pragma once

#include <juce_core/juce_core.h>

/*  The names in the plug-in's state tree, as host projects and preset files store them. Every part
    that reads or writes the state spells them from here; they must never change.

    PARAMETERS                       the root, with presetIndex, presetName, editorWidth, editorHeight
      PARAM id="..." value="..."     one per parameter, kept by JUCE's parameter tree
      AB_COMPARE active="A"|"B"      the A/B compare
        SLOT presetIndex presetName on="..." input="..." ...   the slot not playing, as a preset
      MIDI_MAPPINGS                  the controller bindings, the last child
        MAP cc="..." ch="..." param="..."
*/
namespace StateIds
{
inline const juce::Identifier root{"PARAMETERS"};
inline const juce::Identifier presetIndex{"presetIndex"};
inline const juce::Identifier presetName{"presetName"};
inline const juce::Identifier editorWidth{"editorWidth"};
inline const juce::Identifier editorHeight{"editorHeight"};
// Marks a state written as a host's preset file: it sets the parameters and the current preset and
// leaves the MIDI bindings and the A/B slots, which belong to the instance.
inline const juce::Identifier hostPreset{"hostPreset"};

inline const juce::Identifier param{"PARAM"};
inline const juce::Identifier paramId{"id"};
inline const juce::Identifier paramValue{"value"};

inline const juce::Identifier abCompare{"AB_COMPARE"};
inline const juce::Identifier abActive{"active"};
inline const juce::Identifier abSlot{"SLOT"};

inline const juce::Identifier midiMappings{"MIDI_MAPPINGS"};
inline const juce::Identifier map{"MAP"};
inline const juce::Identifier mapController{"cc"};
inline const juce::Identifier mapChannel{"ch"};
inline const juce::Identifier mapParameter{"param"};
} // namespace StateIds
