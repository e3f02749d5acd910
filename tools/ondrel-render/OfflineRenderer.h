#pragma once

#include "PluginProcessor.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ostream>

/**
    Hosts one instance of the plug-in the way a DAW does (prepareToPlay, then processBlock in
    blocks with an empty MIDI buffer) to render audio files offline.
*/
class OfflineRenderer
{
public:
    OfflineRenderer();

    /** Sets parameters by ID in their own units; refuses unknown IDs and values outside the range. */
    juce::Result applySettings(const std::vector<RenderOptions::ParameterSetting>& settings);

    /** Restores a host state blob read from `file`. Fails only when the file cannot be read; a
        blob the plug-in refuses leaves the current settings and clears `accepted`. */
    juce::Result restoreState(const juce::File& file, bool& accepted);

    /** Writes the plug-in's host state blob; the file appears only once it is complete. */
    juce::Result saveState(const juce::File& file);

    /** Writes one line per parameter: ID, name, range, default and the current value text. */
    void printParameters(std::ostream& out) const;

    /** Renders `input` into a 32-bit float WAV. The output appears only when the render succeeded. */
    juce::Result render(const juce::File& input, const juce::File& output, int blockSize, double tailSeconds);

    TLOndrelUnderwaterEffectAudioProcessor& getProcessor() noexcept { return processor; }

private:
    juce::Result renderStream(juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, int blockSize,
                              double tailSeconds);

    TLOndrelUnderwaterEffectAudioProcessor processor;
    juce::AudioFormatManager formats;
};
