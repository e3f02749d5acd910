#include "PresetFileHandlers.h"

namespace
{
const juce::Identifier kMidiMappingsType{"MIDI_MAPPINGS"};
const juce::Identifier kPresetNameProperty{"presetName"};

/** The plug-in state as a preset: current parameter values, without the MIDI mappings, which
    belong to the user's controller setup rather than to a sound, and without the name of the user
    preset current before the save, which would misname the file's own.
*/
std::unique_ptr<juce::XmlElement> createPresetXml(PresetManager& manager)
{
    auto state = manager.processor.apvts.copyState();
    for (auto mappings = state.getChildWithName(kMidiMappingsType); mappings.isValid();
         mappings = state.getChildWithName(kMidiMappingsType))
        state.removeChild(mappings, nullptr);
    state.removeProperty(kPresetNameProperty, nullptr);
    return state.createXml();
}

void makeUserPresetCurrent(PresetManager& manager, const juce::File& file)
{
    manager.makeUserPresetCurrent(file.getFileNameWithoutExtension());
    manager.presetFolder = file.getParentDirectory();
}

void refresh(const std::function<void()>& refreshDisplay)
{
    if (refreshDisplay)
        refreshDisplay();
}
} // namespace

namespace PresetFileHandlers
{
juce::File presetFileFor(const PresetManager& manager, const juce::File& chosen)
{
    return chosen.hasFileExtension(manager.fileExtension) ? chosen
                                                          : chosen.withFileExtension(manager.fileExtension);
}

bool savePreset(PresetManager& manager, const juce::File& chosen, const std::function<void()>& refreshDisplay)
{
    if (chosen.getFullPathName().isEmpty())
        return false;

    const auto target = presetFileFor(manager, chosen);
    // XmlElement::writeTo(File) writes a temporary file in the same folder and then replaces the target.
    const auto saved = createPresetXml(manager)->writeTo(target);
    if (saved)
        makeUserPresetCurrent(manager, target);

    refresh(refreshDisplay);
    return saved;
}

std::optional<int> loadPreset(PresetManager& manager, const juce::File& chosen,
                              const std::function<void()>& refreshDisplay)
{
    if (chosen.getFullPathName().isEmpty() || !chosen.existsAsFile())
        return std::nullopt;

    std::optional<int> applied;
    if (chosen.hasFileExtension(manager.fileExtension))
    {
        if (auto xml = juce::parseXML(chosen); manager.isPresetElement(xml.get()))
        {
            applied = manager.loadPresetFromXml(std::move(xml));
            makeUserPresetCurrent(manager, chosen);
        }
    }

    refresh(refreshDisplay);
    return applied;
}
} // namespace PresetFileHandlers
