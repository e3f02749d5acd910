#pragma once

#include "PluginProcessor.h"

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
