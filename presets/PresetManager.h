#pragma once

#include "PluginState.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <optional>
#include <vector>

/**
    Lists and loads presets for the editor's taskbar: the embedded factory bank, the default
    preset and any preset element read from a user file.

    It writes parameter values through the plug-in's parameter tree, remembers the name and
    position of the current preset for display, and records it in the plug-in state ("presetIndex",
    and a user preset's name as "presetName") so that a host save keeps it. The processor owns it,
    so the current preset and the dialogs' folder outlive the window. The taskbar, and the user
    preset file handlers in PresetFileHandlers, read and write the public fields directly.

    Everything here runs on the message thread, except storedPresetMayHaveChanged().
*/
class PresetManager : private juce::AsyncUpdater
{
public:
    /** Told on the message thread, soon after the current preset changed: through this manager
        (from any window), or behind its back when a host restored a state. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void presetChanged() = 0;
    };

    /** One entry of the factory list. */
    struct FactoryPreset
    {
        /** Display name with its 1-based number, e.g. "005 - Ondrel's Lair". */
        juce::String name;
        /** Source file name of the embedded resource, e.g. "005_Ondrels_Lair.ondl". */
        juce::String filename;
    };

    /** A manager of the embedded factory list. The user preset folder defaults to "TL Ondrel
        Presets" in the user's documents folder; it is made only when the user first saves a preset
        there. Tools that must not touch the user's documents set `presetFolder` and
        `userPresetFolder` to one of their own.
    */
    explicit PresetManager(PluginState& state,
                           const juce::File& userPresetFolder = getDefaultUserPresetFolder());

    /** A manager of the given factory list instead of the embedded one. */
    PresetManager(PluginState& state, std::vector<FactoryPreset> factoryList,
                  const juce::File& userPresetFolder);
    ~PresetManager() override { cancelPendingUpdate(); }

    /** Any thread: the state was replaced (a host restored one). Soon after, on the message thread,
        the manager takes the current preset from it and tells its listeners. */
    void storedPresetMayHaveChanged();

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    /** "TL Ondrel Presets" inside the user's documents folder. */
    static juce::File getDefaultUserPresetFolder();

    /** Turns the text of a bank index (a JSON array of objects with "name" and "filename") into
        the numbered factory list. Entries without a name or file name are skipped; a number
        prefix already in a name is replaced by the entry's position. Malformed text gives an
        empty list.
    */
    static std::vector<FactoryPreset> parseFactoryIndex(const juce::String& jsonText);

    /** The factory list of the embedded index, parsed the first time it is asked for and shared by
        every manager in the process. Safe on any thread. */
    static const std::vector<FactoryPreset>& embeddedFactoryPresets();

    /** The factory list: the embedded one unless the manager was made with its own. The embedded
        index is parsed when a list is first asked for, not when an instance is made, since a host
        creating an instance waits for it and most instances never show their list. */
    const std::vector<FactoryPreset>& factoryPresets() const;

    /** Takes the current preset from the plug-in state, without changing any parameter: the
        factory preset "presetIndex" names, else the user preset "presetName" names, else
        "Default". The taskbar calls it when it is created and whenever the stored preset changes,
        so that the window shows the preset the host restored.
    */
    void syncWithStoredPresetIndex();

    /** Loads entry `index` of factoryPresets(); does nothing for an index outside the list or
        an entry that cannot be read.
    */
    void loadFactoryPreset(int index);

    /** The preset element of entry `index` of factoryPresets(), as loading it reads it; null for an
        index outside the list or an entry that cannot be read. */
    std::unique_ptr<juce::XmlElement> readFactoryPreset(int index) const;

    /** True while "Default" is the current preset (loaded, or nothing loaded yet). */
    bool isDefaultCurrent() const noexcept;

    /** Sets every parameter to its default value and makes "Default" the current preset. */
    void loadDefaultPreset();

    /** Applies the parameter values found in a preset element: attributes named by a parameter
        ID, and "PARAM" children with "id" and "value"; the children win where both name the
        same parameter. Values are limited to each parameter's range and snapped to its steps; a
        value that is not a finite number leaves its parameter as it was and does not count.
        Parameters the element does not name keep their values, and the current preset's name
        and index are left alone. The element's tag is not checked here; see isPresetElement().

        @returns the number of parameter values applied (0 for a null element)
    */
    int loadPresetFromXml(std::unique_ptr<juce::XmlElement> xml);

    /** True when the element's tag is the state tree's type, "PARAMETERS", in any letter case. */
    bool isPresetElement(const juce::XmlElement* xml) const;

    /** Writes `index` as "presetIndex" on the root of the plug-in state. */
    void storePresetIndexInState(int index);

    /** Makes the user preset `name` (a file name without its extension) the current preset and
        records it in the plug-in state: "presetIndex" -1 and "presetName".
    */
    void makeUserPresetCurrent(const juce::String& name);

    /** The plug-in state the presets are read from and written to. */
    PluginState& state;
    juce::String folderName{kFolderName};
    juce::String fileExtension{".ondl"};
    juce::String currentPresetName{kDefaultPresetName};
    /** Position in factoryPresets() of the current factory preset; -1 for the default and user presets. */
    int currentPresetIndex = -1;
    /** Folder offered first by the save and load dialogs; follows the last file saved or loaded. */
    juce::File presetFolder;
    /** The user's own presets, listed by the preset browser, and the favourites file: the folder the
        manager was made with, which does not follow the dialogs. */
    juce::File userPresetFolder;

    static constexpr const char* kFolderName = "TL Ondrel Presets";
    static constexpr const char* kDefaultPresetName = "Default";

private:
    /** Set when the manager was made with a factory list of its own. */
    std::optional<std::vector<FactoryPreset>> ownFactoryList;

    void handleAsyncUpdate() override;
    bool applyValue(const juce::String& parameterID, const juce::var& valueText);
    int applyAttributes(const juce::ValueTree& preset);
    int applyParamChildren(const juce::ValueTree& preset);
    void makeCurrent(const juce::String& name, int index);
    void storePresetNameInState(const juce::String& userPresetName);

    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
