#pragma once

#include "PluginState.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/**
    A sound as the user set it: every parameter's value and the current preset. The edit history
    takes one before and one after each action to find what the action changed, and the A/B
    compare keeps one for the slot that is not playing.
*/
struct SoundSnapshot
{
    /** Each parameter's normalised value, in the processor's order. */
    std::vector<float> values;
    /** The state's "presetIndex" and "presetName", void where the state has none. */
    juce::var presetIndex, presetName;

    /** The sound the plug-in state holds now. */
    static SoundSnapshot capture(const PluginState& state);

    /** The sound a tree written by toTree() describes. A value that is missing or not a finite
        number gives its parameter's default, so that a damaged project cannot poison the engine. */
    static SoundSnapshot fromTree(const juce::ValueTree& tree, const PluginState& state);

    /** As an element of type `type` in the form of a preset: each parameter's plain value (dB, Hz,
        percent, choice index) as an attribute named by its ID, and the current preset. */
    juce::ValueTree toTree(const juce::Identifier& type, const PluginState& state) const;

    /** Makes this the current sound. Each parameter that differs is set as the window sets it, in a
        gesture of its own, so that hosts record the change; the windows show the preset's name. */
    void apply(PluginState& state, PresetManager& presets) const;
};
