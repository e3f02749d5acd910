#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A few bars of music-like material for demos and host checks: plucked arpeggios over a bass line
    with a kick and hi-hats, synthesised deterministically so every run renders the same file.
*/
class DemoSong
{
public:
    /** Renders `seconds` of stereo audio at `sampleRate`, peaking below full scale. */
    static juce::AudioBuffer<float> render(double sampleRate, double seconds);

private:
    static void addPluck(juce::AudioBuffer<float>& out, double sampleRate, int start, float frequency,
                         float gain, float pan, juce::Random& random);
    static void addBass(juce::AudioBuffer<float>& out, double sampleRate, int start, int length,
                        float frequency);
    static void addKick(juce::AudioBuffer<float>& out, double sampleRate, int start);
    static void addHat(juce::AudioBuffer<float>& out, double sampleRate, int start, juce::Random& random);
};
