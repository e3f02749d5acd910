#pragma once

#include "PluginProcessor.h"
#include "PresetManager.h"
#include "SetupOptions.h"

#include <functional>

/**
    Sets a processor up from the command line's SetupOptions, in the order a DAW reopening a
    project would: the host state first, then the preset, then single parameter values.

    The working folder resolves relative paths and stands in for the user preset folder, so that a
    tool never creates folders in the user's documents.
*/
class PluginSetup
{
public:
    PluginSetup(TLOndrelUnderwaterEffectAudioProcessor& processor, const juce::File& workingFolder);

    /** Applies every option; a state blob the plug-in refuses is passed to `warn` and the rest goes
        on. Fails on the first option that cannot be applied. */
    juce::Result apply(const SetupOptions& options, const std::function<void(const juce::String&)>& warn);

    /** Restores a host state blob read from `file`. Fails only when the file cannot be read; a
        blob the plug-in refuses leaves the current settings and says why in `refusal`. */
    juce::Result restoreState(const juce::File& file, juce::String& refusal);

    /** Sets parameters by ID in their own units; refuses unknown IDs and values outside the range. */
    juce::Result applySettings(const std::vector<SetupOptions::ParameterSetting>& settings);

    PresetManager& getPresets() noexcept { return presets; }

    /** `path` relative to the working folder (or as it is when absolute). */
    juce::File resolve(const juce::String& path) const { return workingFolder.getChildFile(path); }

private:
    TLOndrelUnderwaterEffectAudioProcessor& processor;
    juce::File workingFolder;
    PresetManager& presets;
};
