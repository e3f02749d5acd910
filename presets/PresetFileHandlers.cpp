#include "PresetFileHandlers.h"

#include "GuardedXmlReader.h"
#include "StateIdentifiers.h"

namespace
{

/** The plug-in state as a preset: every parameter's current value, without the MIDI mappings,
    which belong to the user's controller setup rather than to a sound, without the name of the user
    preset current before the save, which would misname the file's own, and without the window's
    size, which belongs to the project.
*/
std::unique_ptr<juce::XmlElement> createPresetXml(PresetManager& manager)
{
    // A value the tree does not hold yet would leave its parameter as it was when the file is loaded.
    auto state = manager.state.copyWithEveryValue();
    // A preset is one sound: the bindings and the A/B slots belong to the instance.
    for (const auto& instanceOnly : {StateIds::midiMappings, StateIds::abCompare})
        for (auto child = state.getChildWithName(instanceOnly); child.isValid();
             child = state.getChildWithName(instanceOnly))
            state.removeChild(child, nullptr);
    state.removeProperty(StateIds::presetName, nullptr);
    state.removeProperty(StateIds::editorWidth, nullptr);
    state.removeProperty(StateIds::editorHeight, nullptr);
    return state.createXml();
}

void makeUserPresetCurrent(PresetManager& manager, const juce::File& file)
{
    manager.makeUserPresetCurrent(file.getFileNameWithoutExtension());
    manager.presetFolder = file.getParentDirectory();
}

PresetFileHandlers::LoadOutcome applyPresetFile(PresetManager& manager, const juce::File& file)
{
    if (!file.hasFileExtension(manager.fileExtension))
        return {std::nullopt, "it is not a " + manager.fileExtension + " preset file"};

    auto xml = GuardedXmlReader::readFile(file);
    if (xml.wasRefused())
        return {std::nullopt, xml.refusal};
    if (!manager.isPresetElement(xml.element.get()))
        return {std::nullopt, "it is not a preset of this plug-in"};

    const auto applied = manager.loadPresetFromXml(std::move(xml.element));
    makeUserPresetCurrent(manager, file);
    return {applied, {}};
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
    // withFileExtension would take "Vocal 1.5" for a name with the extension ".5".
    return chosen.hasFileExtension(manager.fileExtension)
               ? chosen
               : chosen.getSiblingFile(chosen.getFileName() + manager.fileExtension);
}

bool savePreset(PresetManager& manager, const juce::File& chosen, const std::function<void()>& refreshDisplay)
{
    if (chosen.getFullPathName().isEmpty())
        return false;

    const auto target = presetFileFor(manager, chosen);
    // The default preset folder is made by the first save into it. XmlElement::writeTo(File) writes
    // a temporary file in the same folder and then replaces the target.
    const auto saved =
        target.getParentDirectory().createDirectory() && createPresetXml(manager)->writeTo(target);
    if (saved)
        makeUserPresetCurrent(manager, target);

    refresh(refreshDisplay);
    return saved;
}

LoadOutcome loadPreset(PresetManager& manager, const juce::File& chosen,
                       const std::function<void()>& refreshDisplay)
{
    if (chosen.getFullPathName().isEmpty() || !chosen.existsAsFile())
        return {};

    const auto outcome = applyPresetFile(manager, chosen);
    refresh(refreshDisplay);
    return outcome;
}
} // namespace PresetFileHandlers
