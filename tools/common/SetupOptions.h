#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The options with which a command-line tool sets the plug-in up before using it: a host state,
    then a factory preset or a preset file, then single parameter values. Shared by every tool, so
    that they all read them the same way.
*/
struct SetupOptions
{
    struct ParameterSetting
    {
        juce::String id;
        float value;
    };

    std::vector<ParameterSetting> settings;
    juce::String presetName;  // factory preset by name or 1-based number
    juce::String presetFile;  // user preset file to load
    juce::String stateInPath; // host state blob to restore before anything else

    /** True for --state-in, --preset, --preset-file and --set. */
    static bool isSetupOption(const juce::String& arg);

    /** Reads the setup option at args[index] and its value, leaving `index` on the value. The error
        text is one line without a prefix. */
    juce::Result parse(const juce::StringArray& args, int& index);

    /** Fails when the options contradict each other. */
    juce::Result check() const;

    /** Parses the whole text as a finite number; trailing characters make it fail. */
    static bool parseNumber(const juce::String& text, double& result);

    /** The help lines of these options. */
    static const char* usage();
};
