#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The command line of ondrel-render, parsed but not yet checked against the plug-in. */
struct RenderOptions
{
    struct ParameterSetting
    {
        juce::String id;
        float value;
    };

    juce::String inputPath;
    juce::String outputPath;
    std::vector<ParameterSetting> settings;
    juce::String presetName;     // factory preset by name or 1-based number
    juce::String presetFile;     // user preset file to load
    juce::String savePresetPath; // where to write the settings as a user preset
    juce::String stateInPath;    // host state blob to restore before anything else
    juce::String stateOutPath;   // where to write the host state blob at the end
    int blockSize = 512;
    double tailSeconds = 0.0;
    bool listParameters = false;
    bool listPresets = false;
    bool showHelp = false;

    /** Parses the arguments after the program name; the error text is one line without a prefix. */
    static juce::Result parse(const juce::StringArray& args, RenderOptions& options);

    /** True when the options ask for a render rather than for information. */
    bool wantsRender() const noexcept { return !listParameters && !listPresets && !showHelp; }

    static const char* usage();
};
