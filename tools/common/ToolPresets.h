#pragma once

#include "PresetManager.h"
#include "SetupOptions.h"

#include <ostream>

/** The preset options of the command-line tools: factory presets by name or number, and user preset
    files. */
namespace ToolPresets
{
/** Finds a factory preset by its 1-based number ("12") or its name, with or without the number
    ("Riptide", "012 - Riptide"); an exact match wins over one that ignores letter case.

    @param index  receives the position in `presets.factoryPresets()` when found
*/
juce::Result findFactoryPreset(const PresetManager& presets, const juce::String& nameOrNumber, int& index);

/** Loads the factory preset or preset file the options name; does nothing when they name none.
    A preset that cannot be found or a file that is not one of this plug-in's presets fails.
*/
juce::Result applyPreset(PresetManager& presets, const SetupOptions& options,
                         const juce::File& workingFolder);

/** Writes the current settings as a user preset file (".ondl" is added or replaces the extension). */
juce::Result savePreset(PresetManager& presets, const juce::File& file);

/** One line per factory preset, e.g. "001 - Abyssal Drift". */
void printFactoryPresets(const PresetManager& presets, std::ostream& out);
} // namespace ToolPresets
