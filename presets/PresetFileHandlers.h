#pragma once

#include "PresetManager.h"

#include <functional>
#include <optional>

/**
    What happens once the user has picked a file in the "Save Preset" or "Load Preset" dialog.

    Both handlers take the chosen file (an empty path when the dialog was cancelled) and call
    `refreshDisplay`, when given, so the taskbar can show the new current preset. Failures are
    silent for the user: the current preset and the parameters simply stay as they were.
*/
namespace PresetFileHandlers
{
/** The file savePreset() writes for a chosen file: the chosen file itself when it already has the
    ".ondl" extension (in any letter case), otherwise the chosen name with ".ondl" added, so that a
    name such as "Vocal 1.5" is kept whole.
*/
juce::File presetFileFor(const PresetManager& manager, const juce::File& chosen);

/** Writes the current parameter values as a user preset file and makes it the current preset.

    A name without the ".ondl" extension (in any letter case) gets it added. The file is written through a
   temporary file, so an existing preset is replaced only by a complete one. MIDI mappings are never written
   into a preset.

    @returns true when the file was written
*/
bool savePreset(PresetManager& manager, const juce::File& chosen,
                const std::function<void()>& refreshDisplay = {});

/** What loadPreset() made of a file. */
struct LoadOutcome
{
    /** The number of parameter values applied when the file was taken as a preset; nothing when it
        was not. */
    std::optional<int> applied;
    /** Why the file was not taken, as one line for the user ("it holds a processing
        instruction"); empty when it was taken or no file was chosen. */
    juce::String refusal;
};

/** Applies a user (or factory) preset file and makes it the current preset.

    Only ".ondl" files that GuardedXmlReader accepts and whose root element is "PARAMETERS" (in
    any letter case) are taken; a refused file changes nothing. Parameters the file does not name,
    or names with a value that is not a finite number, keep their values, and MIDI mappings are
    not touched.
*/
LoadOutcome loadPreset(PresetManager& manager, const juce::File& chosen,
                       const std::function<void()>& refreshDisplay = {});
} // namespace PresetFileHandlers
