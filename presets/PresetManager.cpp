#include "PresetManager.h"

#include "FactoryBank.h"
#include "FiniteNumber.h"
#include "GuardedXmlReader.h"
#include "StateIdentifiers.h"

#include <algorithm>

namespace
{

bool isDecimalDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool startsWithThreeDigits(const juce::String& name)
{
    return isDecimalDigit(name[0]) && isDecimalDigit(name[1]) && isDecimalDigit(name[2]);
}

constexpr juce::juce_wchar kEmDash = 0x2014;
constexpr juce::juce_wchar kEnDash = 0x2013;

/** The marks written between a number and a name: "007 - ", "007. ", "007 – ". */
bool startsWithSeparator(const juce::String& name)
{
    const auto first = name[0];
    return first == '-' || first == '.' || first == kEmDash || first == kEnDash;
}

/** Drops a number the index may already carry ("007 - Under Ice"), since the list numbers its
    entries itself; names of up to three characters are kept whole.
*/
juce::String withoutNumberPrefix(juce::String name)
{
    if (name.length() <= 3 || !startsWithThreeDigits(name))
        return name;

    name = name.substring(3).trimStart();
    while (startsWithSeparator(name))
        name = name.substring(1).trimStart();
    return name;
}

juce::String numbered(int position, const juce::String& name)
{
    return juce::String(position).paddedLeft('0', 3) + " - " + name;
}

} // namespace

PresetManager::PresetManager(PluginState& pluginState, const juce::File& userFolder)
    : state(pluginState), presetFolder(userFolder), userPresetFolder(userFolder)
{
}

PresetManager::PresetManager(PluginState& pluginState, std::vector<FactoryPreset> factoryList,
                             const juce::File& userFolder)
    : state(pluginState), presetFolder(userFolder), userPresetFolder(userFolder),
      ownFactoryList(std::move(factoryList))
{
}

const std::vector<PresetManager::FactoryPreset>& PresetManager::factoryPresets() const
{
    return ownFactoryList.has_value() ? *ownFactoryList : embeddedFactoryPresets();
}

const std::vector<PresetManager::FactoryPreset>& PresetManager::embeddedFactoryPresets()
{
    // The index is constant, and parsing it costs more than the rest of an instance's construction.
    static const auto presets = parseFactoryIndex(FactoryBank::readText(FactoryBank::kIndexFileName));
    return presets;
}

juce::File PresetManager::getDefaultUserPresetFolder()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(kFolderName);
}

std::vector<PresetManager::FactoryPreset> PresetManager::parseFactoryIndex(const juce::String& jsonText)
{
    std::vector<FactoryPreset> presets;
    juce::var index;
    if (jsonText.isEmpty() || juce::JSON::parse(jsonText, index).failed() || !index.isArray())
        return presets;

    for (const auto& entry : *index.getArray())
    {
        const auto name = entry.getProperty("name", {}).toString().trim();
        const auto filename = entry.getProperty("filename", {}).toString();
        if (name.isEmpty() || filename.isEmpty())
            continue;

        const auto position = static_cast<int>(presets.size()) + 1;
        presets.push_back({numbered(position, withoutNumberPrefix(name)), filename});
    }
    return presets;
}

void PresetManager::syncWithStoredPresetIndex()
{
    const int stored = state.getProperty(StateIds::presetIndex, -1);
    const auto userPresetName = state.getProperty(StateIds::presetName).toString();
    // Only a factory preset's index needs the list: a state without one leaves it unparsed.
    if (stored >= 0 && stored < static_cast<int>(factoryPresets().size()))
    {
        currentPresetIndex = stored;
        currentPresetName = factoryPresets()[static_cast<size_t>(stored)].name;
    }
    else
    {
        currentPresetIndex = -1;
        currentPresetName = userPresetName.isNotEmpty() ? userPresetName : juce::String(kDefaultPresetName);
    }
}

void PresetManager::storedPresetMayHaveChanged()
{
    triggerAsyncUpdate();
}

void PresetManager::handleAsyncUpdate()
{
    syncWithStoredPresetIndex();
    // A listener may go, or add another, while being told.
    const auto toTell = listeners;
    for (auto* listener : toTell)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->presetChanged();
}

void PresetManager::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void PresetManager::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void PresetManager::loadFactoryPreset(int index)
{
    auto preset = readFactoryPreset(index);
    if (preset == nullptr)
        return;

    loadPresetFromXml(std::move(preset));
    makeCurrent(factoryPresets()[static_cast<size_t>(index)].name, index);
}

std::unique_ptr<juce::XmlElement> PresetManager::readFactoryPreset(int index) const
{
    if (!juce::isPositiveAndBelow(index, static_cast<int>(factoryPresets().size())))
        return nullptr;

    const auto text = FactoryBank::readText(factoryPresets()[static_cast<size_t>(index)].filename);
    auto xml = GuardedXmlReader::parse(text.toRawUTF8(), text.getNumBytesAsUTF8());
    return isPresetElement(xml.element.get()) ? std::move(xml.element) : nullptr;
}

bool PresetManager::isDefaultCurrent() const noexcept
{
    return currentPresetIndex < 0 && currentPresetName == kDefaultPresetName;
}

void PresetManager::loadDefaultPreset()
{
    juce::ValueTree defaults(StateIds::root);
    for (auto* parameter : state.parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            defaults.setProperty(ranged->getParameterID(), ranged->convertFrom0to1(ranged->getDefaultValue()),
                                 nullptr);

    applyAttributes(defaults);
    makeCurrent(kDefaultPresetName, -1);
}

int PresetManager::loadPresetFromXml(std::unique_ptr<juce::XmlElement> xml)
{
    if (xml == nullptr)
        return 0;

    const auto preset = juce::ValueTree::fromXml(*xml);
    // Each parameter change reaches the engine through the processor's parameter listener.
    return applyAttributes(preset) + applyParamChildren(preset);
}

bool PresetManager::isPresetElement(const juce::XmlElement* xml) const
{
    return xml != nullptr && xml->getTagName().equalsIgnoreCase(StateIds::root.toString());
}

void PresetManager::storePresetIndexInState(int index)
{
    state.setProperty(StateIds::presetIndex, index);
}

bool PresetManager::applyValue(const juce::String& parameterID, const juce::var& valueText)
{
    auto* parameter = state.parameters.getParameter(parameterID);
    // A value that is not a finite number ("nan", "inf", "loud") leaves the parameter as it was.
    const auto value = FiniteNumber::parse(valueText.toString());
    if (parameter == nullptr || !value.has_value())
        return false;

    // convertTo0to1 limits the value to the range and snaps it to the parameter's steps.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(*value));
    return true;
}

int PresetManager::applyAttributes(const juce::ValueTree& preset)
{
    int applied = 0;
    for (int i = 0; i < preset.getNumProperties(); ++i)
    {
        const auto name = preset.getPropertyName(i);
        // A saved preset carries the factory position it was based on; it must not move parameters.
        if (name == StateIds::presetIndex || name == StateIds::presetName)
            continue;
        if (applyValue(name.toString(), preset[name]))
            ++applied;
    }
    return applied;
}

int PresetManager::applyParamChildren(const juce::ValueTree& preset)
{
    int applied = 0;
    for (const auto& child : preset)
        if (child.hasType(StateIds::param) &&
            applyValue(child[StateIds::paramId].toString(), child[StateIds::paramValue]))
            ++applied;
    return applied;
}

void PresetManager::makeUserPresetCurrent(const juce::String& name)
{
    currentPresetName = name;
    currentPresetIndex = -1;
    storePresetIndexInState(-1);
    storePresetNameInState(name);
    triggerAsyncUpdate(); // other windows of this instance follow
}

void PresetManager::makeCurrent(const juce::String& name, int index)
{
    currentPresetName = name;
    currentPresetIndex = index;
    storePresetIndexInState(index);
    storePresetNameInState({});
    triggerAsyncUpdate(); // other windows of this instance follow
}

void PresetManager::storePresetNameInState(const juce::String& userPresetName)
{
    // Only a user preset has a name to keep: the factory presets are known by their index, and a
    // state without a user preset keeps the bytes it always had.
    if (userPresetName.isEmpty())
        state.removeProperty(StateIds::presetName);
    else
        state.setProperty(StateIds::presetName, userPresetName);
}
