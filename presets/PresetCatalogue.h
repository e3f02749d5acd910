#pragma once

#include "PresetCharacter.h"
#include "PresetManager.h"

#include <vector>

/**
    Every preset the user can pick, factory and user alike, each with its character worked out from
    the settings it holds: the factory presets from the embedded bank, then the ".ondl" files of the
    user preset folder, read afresh each time the catalogue is made, so a file saved or copied there
    meanwhile is listed. A user file that cannot be read as a preset of this plug-in is left out.

    Message thread only.
*/
class PresetCatalogue
{
public:
    struct Entry
    {
        /** As the taskbar shows it: "005 - Ondrel's Lair" for a factory preset, the file name
            without its extension for a user preset. */
        juce::String name;
        /** Position in the factory list; -1 for a user preset. */
        int factoryIndex = -1;
        /** The user preset file; none for a factory preset. */
        juce::File file;
        PresetCharacter character;
        /** What names the preset in the favourites file: stable when the bank is renumbered. */
        juce::String favouriteKey;

        bool isUserPreset() const noexcept { return factoryIndex < 0; }
    };

    /** The factory bank of `presets`, then the user presets of its userPresetFolder, by name. */
    explicit PresetCatalogue(const PresetManager& presets);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The character of a preset element's settings. A setting it does not name counts at its
        parameter's default: loading the preset would leave that parameter as it was, which a
        preset's character cannot depend on. */
    static PresetCharacter characterOf(const juce::XmlElement& preset, const PluginState& state);

    /** Loads `entry` through `presets`, as the taskbar and the load dialog load presets. */
    static void load(PresetManager& presets, const Entry& entry);

    /** True when `entry` is the preset `presets` has current. */
    static bool isCurrent(const PresetManager& presets, const Entry& entry);

private:
    void addFactoryPresets(const PresetManager& presets);
    void addUserPresets(const PresetManager& presets);

    std::vector<Entry> entries;
};
