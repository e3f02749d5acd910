#pragma once

#include "SetupOptions.h"

#include <juce_core/juce_core.h>

/** The command line of ondrel-render, parsed but not yet checked against the plug-in. */
struct RenderOptions
{
    juce::String inputPath;
    juce::String outputPath;
    SetupOptions setup;          // state, preset and parameter values to start from
    juce::String savePresetPath; // where to write the settings as a user preset
    juce::String stateOutPath;   // where to write the host state blob at the end
    int blockSize = 512;
    double tailSeconds = 0.0;
    bool listParameters = false;
    bool listPresets = false;
    bool showHelp = false;
    bool showVersion = false;

    /** Parses the arguments after the program name; the error text is one line without a prefix. */
    static juce::Result parse(const juce::StringArray& args, RenderOptions& options);

    /** True when the options ask for a render rather than for information. */
    bool wantsRender() const noexcept { return !listParameters && !listPresets && !showHelp && !showVersion; }

    static const char* usage();
};
