/*
 * Finds, loads, saves and lists presets for the command-line tools, turning each outcome into a
 * juce::Result with a one-line message. A factory preset is first resolved to a position in the
 * bank and then loaded by that position, while a preset file goes through PresetFileHandlers.
 */
#include "ToolPresets.h"

#include "PresetFileHandlers.h"

namespace
{
/** "Riptide" for "012 - Riptide": the name the bank's index gives, without the list number. */
juce::String withoutNumber(const juce::String& displayName)
{
    // Only the first separator counts, so a name that contains " - " itself stays whole after its
    // number. Text without a separator gives an empty string.
    return displayName.fromFirstOccurrenceOf(" - ", false, false);
}

// Returns the position of the first match in list order, or -1; each entry is compared both with
// and without its number.
int findByName(const std::vector<PresetManager::FactoryPreset>& list, const juce::String& name,
               bool ignoreCase)
{
    const auto matches = [&](const juce::String& candidate)
    { return ignoreCase ? candidate.equalsIgnoreCase(name) : candidate == name; };

    for (size_t i = 0; i < list.size(); ++i)
        if (matches(list[i].name) || matches(withoutNumber(list[i].name)))
            return static_cast<int>(i);
    return -1;
}

juce::Result loadFactoryPreset(PresetManager& presets, const juce::String& nameOrNumber)
{
    int index = -1;
    if (auto result = ToolPresets::findFactoryPreset(presets, nameOrNumber, index); result.failed())
        return result;

    presets.loadFactoryPreset(index);
    // The load's outcome is read from the manager's current index, and a mismatch is reported as a
    // preset that could not be read.
    if (presets.currentPresetIndex != index)
        return juce::Result::fail("factory preset " +
                                  presets.factoryPresets()[static_cast<size_t>(index)].name +
                                  " could not be read");
    return juce::Result::ok();
}

juce::Result loadPresetFile(PresetManager& presets, const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail("cannot read preset file " + file.getFullPathName());

    const auto outcome = PresetFileHandlers::loadPreset(presets, file);
    // A refusal is tested first because it carries its own reason, which the general message below
    // would lose.
    if (outcome.refusal.isNotEmpty())
        return juce::Result::fail("refused preset file " + file.getFullPathName() + ": " + outcome.refusal);
    // A missing count and a count of zero are treated alike: a file that set no parameter is not
    // accepted as a preset.
    if (!outcome.applied.has_value() || *outcome.applied == 0)
        return juce::Result::fail(file.getFullPathName() + " is not a preset of this plug-in (expected a " +
                                  presets.fileExtension + " file whose PARAMETERS element sets parameters)");
    return juce::Result::ok();
}
} // namespace

namespace ToolPresets
{
juce::Result findFactoryPreset(const PresetManager& presets, const juce::String& nameOrNumber, int& index)
{
    const auto& list = presets.factoryPresets();
    const auto count = static_cast<int>(list.size());

    // Text made only of digits is taken as a number and is not looked up as a name. "12" and "012"
    // both give position 11.
    if (nameOrNumber.isNotEmpty() && nameOrNumber.containsOnly("0123456789"))
    {
        // Compared as text first so that a number too long for an int cannot wrap into range.
        const auto number = nameOrNumber.length() <= 9 ? nameOrNumber.getIntValue() : 0;
        // Zero also stands for a text of ten or more digits, so this one test rejects those along
        // with "0" and numbers past the end of the bank. `index` is left untouched here.
        if (number < 1 || number > count)
            return juce::Result::fail("no factory preset number " + nameOrNumber +
                                      " (the bank runs from 1 to " + juce::String(count) + ")");
        index = number - 1;
        return juce::Result::ok();
    }

    // The exact pass covers the whole list before letter case is ignored, so an exact match
    // further down still beats a looser one nearer the top. When both fail, `index` is left at -1.
    index = findByName(list, nameOrNumber, false);
    if (index < 0)
        index = findByName(list, nameOrNumber, true);
    if (index < 0)
        return juce::Result::fail("no factory preset named \"" + nameOrNumber + "\" (see --list-presets)");
    return juce::Result::ok();
}

juce::Result applyPreset(PresetManager& presets, const SetupOptions& options, const juce::File& workingFolder)
{
    // The factory preset comes first: if both options are filled in, the file is not looked at.
    if (options.presetName.isNotEmpty())
        return loadFactoryPreset(presets, options.presetName);
    if (options.presetFile.isNotEmpty())
        return loadPresetFile(presets, workingFolder.getChildFile(options.presetFile));
    return juce::Result::ok();
}

juce::Result savePreset(PresetManager& presets, const juce::File& file)
{
    if (!PresetFileHandlers::savePreset(presets, file))
        return juce::Result::fail("cannot write preset file " + file.getFullPathName());
    return juce::Result::ok();
}

void printFactoryPresets(const PresetManager& presets, std::ostream& out)
{
    for (const auto& preset : presets.factoryPresets())
        out << preset.name.toStdString() << "\n";
}
} // namespace ToolPresets
