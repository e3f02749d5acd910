/*
 * Builds the list of presets that can be picked and loads the one chosen. The constructor adds the
 * factory bank first and the user folder second, and both pass each readable preset element
 * through characterOf(). That reads seven settings by way of settingOf(), which fills gaps with
 * defaults, and hands them to PresetCharacter. Loading goes back through the preset manager by
 * index or by file.
 */
#include "PresetCatalogue.h"

#include "FiniteNumber.h"
#include "GuardedXmlReader.h"
#include "ParameterIDs.h"
#include "PresetFileHandlers.h"
#include "StateIdentifiers.h"

#include <algorithm>
#include <optional>

namespace
{
/** A parameter's plain value as the preset element gives it, as loading applies it: a "PARAM"
    child wins over an attribute; a value that is not a finite number is no value. */
std::optional<float> valueIn(const juce::XmlElement& preset, const juce::String& id)
{
    std::optional<float> value;
    if (preset.hasAttribute(id))
        value = FiniteNumber::parse(preset.getStringAttribute(id));
    // The last child with a usable value wins: an attribute of 30 followed by children of 40 and
    // "abc" gives 40.
    for (const auto* child : preset.getChildWithTagNameIterator(StateIds::param.toString()))
        if (child->getStringAttribute(StateIds::paramId.toString()) == id)
            if (const auto childValue =
                    FiniteNumber::parse(child->getStringAttribute(StateIds::paramValue.toString())))
                value = childValue;
    return value;
}

float settingOf(const juce::XmlElement& preset, const PluginState& state, const juce::String& id)
{
    auto* parameter = state.parameters.getParameter(id);
    // An id the processor does not have counts as 0 instead of being dereferenced.
    if (parameter == nullptr)
        return 0.0f;
    const auto value = valueIn(preset, id);
    // Limited to the range as loading does, so that an out-of-range file is filed as it will sound.
    return value ? parameter->convertFrom0to1(parameter->convertTo0to1(*value))
                 : parameter->convertFrom0to1(parameter->getDefaultValue());
}
} // namespace

PresetCatalogue::PresetCatalogue(const PresetManager& presets)
{
    addFactoryPresets(presets);
    addUserPresets(presets);
}

PresetCharacter PresetCatalogue::characterOf(const juce::XmlElement& preset, const PluginState& state)
{
    const auto setting = [&](const juce::String& id) { return settingOf(preset, state, id); };
    // Given by position, so the order must follow the fields of PresetCharacter::Settings; all are
    // floats, and a swap would still compile.
    return PresetCharacter::of({setting(depthID), setting(spaceModeID), setting(preDelayID), setting(wetID),
                                setting(lfoRateID), setting(lfoDepthID), setting(wavesRateID)});
}

void PresetCatalogue::addFactoryPresets(const PresetManager& presets)
{
    for (size_t i = 0; i < presets.factoryPresets().size(); ++i)
    {
        const auto& preset = presets.factoryPresets()[i];
        // A preset that cannot be read is skipped, but the others keep their place in the factory
        // list. If number 3 fails, entries[3] holds factoryIndex 4, so load by factoryIndex and
        // not by position in the entries.
        if (const auto xml = presets.readFactoryPreset(static_cast<int>(i)))
            entries.push_back({preset.name,
                               static_cast<int>(i),
                               {},
                               characterOf(*xml, presets.state),
                               "factory:" + preset.filename});
    }
}

void PresetCatalogue::addUserPresets(const PresetManager& presets)
{
    auto files =
        presets.userPresetFolder.findChildFiles(juce::File::findFiles, false, "*" + presets.fileExtension);
    // Natural order puts "Pad 2" before "Pad 10".
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              { return a.getFileName().compareNatural(b.getFileName()) < 0; });
    for (const auto& file : files)
    {
        const auto xml = GuardedXmlReader::readFile(file);
        // The element is dereferenced only once it has passed this check.
        if (presets.isPresetElement(xml.element.get()))
            entries.push_back({file.getFileNameWithoutExtension(), -1, file,
                               characterOf(*xml.element, presets.state), "user:" + file.getFileName()});
    }
}

void PresetCatalogue::load(PresetManager& presets, const Entry& entry)
{
    // The outcome is dropped and no refresh callback is given, so updating the display is left to
    // the caller.
    if (entry.isUserPreset())
        PresetFileHandlers::loadPreset(presets, entry.file);
    else
        presets.loadFactoryPreset(entry.factoryIndex);
}

bool PresetCatalogue::isCurrent(const PresetManager& presets, const Entry& entry)
{
    // The name alone is not enough: a current factory preset could share it, so the index must be
    // negative too.
    if (entry.isUserPreset())
        return presets.currentPresetIndex < 0 && presets.currentPresetName == entry.name;
    return presets.currentPresetIndex == entry.factoryIndex;
}
