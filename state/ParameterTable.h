#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The 20 host parameters: their IDs (ParameterIDs.h), names, ranges, defaults and value texts, in
    the order hosts list them. Declared once here; the processor's parameter tree is built from it,
    and hosts, the state and the presets read the parameters the tree holds.
*/
class ParameterTable
{
public:
    /** A fresh set of the parameters, for one parameter tree. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** The depth filter's cutoff in Hz for a depth setting in percent: 14 kHz at 0, falling by the
        same ratio per percent to 20 Hz at 100. The engine is driven by it, and the preset browser
        files presets by it. */
    static float depthCutoffHz(float depthPercent);
};
