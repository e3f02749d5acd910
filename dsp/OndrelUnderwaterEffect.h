#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/**
    The underwater effect engine: turns the wet copy of each block into the processed signal.

    Parameters reach it through the plain `Settings` record, written by the processor on whichever
    thread changed a parameter and read once per block on the audio thread; a torn update across
    fields for one block is accepted.
*/
class OndrelUnderwaterEffect
{
public:
    /** The engine's view of the 16 effect parameters, already converted to engine units. */
    struct Settings
    {
        int wavesMode = 0;
        float wavesRate = 1.0f;
        float wavesDepth = 50.0f;
        float wavesFeedback = 0.0f;
        float wavesSpread = 50.0f;
        float cutoffHz = 600.0f;
        float resonance = 30.0f;
        int slope = 1;
        int lfoShape = 0;
        float lfoRate = 0.5f;
        float lfoDepth = 50.0f;
        int spaceMode = 2;
        float preDelay = 0.0f;
        float damp = 50.0f;
        float tone = 0.0f;
        float wet = 35.0f;
    };

    /** Sizes all working memory for the given rate, block size and channel count, then resets. */
    void prepare(const juce::dsp::ProcessSpec& spec);

    /** Clears all signal state; settings and coefficients stay. */
    void reset();

    /** Processes the buffer in place. */
    void process(juce::AudioBuffer<float>& buffer);

    Settings settings;

private:
    double sampleRate = 44100.0;
    int numChannels = 2;
};
