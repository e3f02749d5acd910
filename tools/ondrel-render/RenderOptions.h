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
    int blockSize = 512;
    double tailSeconds = 0.0;
    bool listParameters = false;
    bool showHelp = false;

    /** Parses the arguments after the program name; the error text is one line without a prefix. */
    static juce::Result parse(const juce::StringArray& args, RenderOptions& options);

    /** True when the options ask for a render rather than for information. */
    bool wantsRender() const noexcept { return !listParameters && !showHelp; }

    static const char* usage();
};
