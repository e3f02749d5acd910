#pragma once

#include "SetupOptions.h"

#include <juce_core/juce_core.h>

/** The command line of ondrel-snapshot, parsed but not yet checked against the plug-in. */
struct SnapshotOptions
{
    static constexpr int minimumWidth = 768;
    static constexpr int maximumWidth = 1920;
    static constexpr float minimumScale = 1.0f;
    static constexpr float maximumScale = 4.0f;

    juce::String outputPath;
    SetupOptions setup; // state, preset and parameter values to show
    int width = 0;      // 0: the size the window opens at
    float glowLevel = 0.0f;
    float scale = 1.0f;        // physical pixels per window pixel, as on a HiDPI screen
    int learnState = 0;        // 0: no MIDI learn overlay; 1..3: the overlay in that learn state
    bool switchToB = false;    // press the A/B switch once, as the user does
    bool showBrowser = false;  // open the preset browser
    juce::String browserQuery; // typed into its search field
    bool showHelp = false;
    bool showVersion = false;

    /** Parses the arguments after the program name; the error text is one line without a prefix. */
    static juce::Result parse(const juce::StringArray& args, SnapshotOptions& options);

    static const char* usage();
};
