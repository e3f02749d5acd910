#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Runs a processor the way a host does: a fixed layout, rate and block size, parameter changes
    from the host side, and blocks processed in place. Everything a block needs is allocated up
    front, so the driver itself never allocates while processing.
*/
class ProcessorDriver
{
public:
    /** Lays out, prepares and takes over the processor for the driver's lifetime. */
    ProcessorDriver(TLOndrelUnderwaterEffectAudioProcessor& processorToDrive, double sampleRate,
                    int blockSize, int numChannels = 2);

    /** Sets a parameter the way host automation does, in its own units. */
    void set(const juce::String& parameterID, float value);

    /** Moves a randomly chosen parameter to a random value of its range. */
    void changeRandomParameter() { changeRandomParameter(processor, random); }

    /** Moves a randomly chosen parameter of a processor to a random value, from any thread. */
    static void changeRandomParameter(juce::AudioProcessor& processor, juce::Random& random);

    /** Processes a block of white noise in -amplitude..amplitude (0 for silence) and returns it. */
    const juce::AudioBuffer<float>& processNoise(float amplitude);

    /** Processes the block as it was filled by the caller through getBlock(). */
    const juce::AudioBuffer<float>& process();

    /** The block the next process() call works on. */
    juce::AudioBuffer<float>& getBlock() noexcept { return block; }

    /** MIDI handed to the processor with every block (left empty unless a test fills it). */
    juce::MidiBuffer midi;

    /** While true, blocks go through processBlockBypassed(), as when the host bypasses the plug-in. */
    bool hostBypasses = false;

private:
    TLOndrelUnderwaterEffectAudioProcessor& processor;
    juce::AudioBuffer<float> block;
    juce::Random random{2024};
};
