/*
 * Applies a tool's setup options to a processor: host state, then preset, then single parameters.
 * Each stage writes over what the one before it set, so the order decides which value wins. A
 * failure ends the sequence at once, and what was applied up to then stays in place.
 */
#include "PluginSetup.h"

#include "ToolPresets.h"

#include <limits>

namespace
{
juce::String numberText(float value)
{
    // With zero decimal places JUCE neither pads nor cuts the number, so 0.25 is not rounded in a
    // message.
    return juce::String(value, 0, false);
}
} // namespace

// The processor and its preset manager are held by reference, so the processor must outlive this
// object.
PluginSetup::PluginSetup(TLOndrelUnderwaterEffectAudioProcessor& processorToSetUp, const juce::File& folder)
    : processor(processorToSetUp), workingFolder(folder), presets(processorToSetUp.getPresetManager())
{
    presets.presetFolder = folder;
    presets.userPresetFolder = folder;
}

juce::Result PluginSetup::apply(const SetupOptions& options,
                                const std::function<void(const juce::String&)>& warn)
{
    if (options.stateInPath.isNotEmpty())
    {
        juce::String refusal;
        const auto stateFile = resolve(options.stateInPath);
        if (auto result = restoreState(stateFile, refusal); result.failed())
            return result;
        if (refusal.isNotEmpty())
            warn(stateFile.getFullPathName() + " is refused (" + refusal + "); keeping the current settings");
    }

    if (auto result = ToolPresets::applyPreset(presets, options, workingFolder); result.failed())
        return result;
    return applySettings(options.settings);
}

juce::Result PluginSetup::restoreState(const juce::File& file, juce::String& refusal)
{
    juce::MemoryBlock blob;
    // The size limit keeps the cast to int below from overflowing.
    if (!file.existsAsFile() || file.getSize() > std::numeric_limits<int>::max() ||
        !file.loadFileAsData(blob))
        return juce::Result::fail("cannot read state file " + file.getFullPathName());

    const auto size = static_cast<int>(blob.getSize());
    // The reason is asked for before the blob is handed over, and a refusal still returns ok,
    // which lets apply() warn and go on.
    refusal = processor.findStateRefusal(blob.getData(), size);
    processor.setStateInformation(blob.getData(), size);
    return juce::Result::ok();
}

juce::Result PluginSetup::applySettings(const std::vector<SetupOptions::ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = processor.apvts.getParameter(setting.id);
        if (parameter == nullptr)
            return juce::Result::fail("unknown parameter ID \"" + setting.id +
                                      "\" (see ondrel-render --list-params)");

        const auto& range = parameter->getNormalisableRange();
        // Tested in the parameter's own units before converting, because the conversion clamps to
        // 0..1 and would hide a value outside the range. Both ends are allowed.
        if (setting.value < range.start || setting.value > range.end)
            return juce::Result::fail("value " + numberText(setting.value) + " of " + setting.id +
                                      " is outside " + numberText(range.start) + " .. " +
                                      numberText(range.end));

        // The host interface takes normalised values. Settings are applied in list order, so the
        // last one wins when an ID is repeated.
        parameter->setValueNotifyingHost(range.convertTo0to1(setting.value));
    }
    return juce::Result::ok();
}
