#pragma once

#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Plug-in set-ups that load the engine's stages in different ways, and their rendered output. */
namespace engine_renders
{
using Parameters = std::vector<std::pair<juce::String, float>>;

/** A plug-in set-up: rate, layout, block size and the parameters that differ from the defaults. */
struct Configuration
{
    const char* name;
    double sampleRate;
    int numChannels;
    int blockSize;
    Parameters parameters;
};

/** Every stage at its most expensive. */
inline const Parameters kWorstCase{{slopeID, 2.0f}, // "48 dB/oct"
                                   {wavesFeedbackID, 100.0f},
                                   {wavesSpreadID, 100.0f},
                                   {preDelayID, 250.0f},
                                   {spaceModeID, 5.0f}}; // "Extra Long"

/** A fast, deep sine sweep with a sharp peak: the depth filter's coefficients change widely every
    sample, and the console and the equaliser see hot, bright material. */
inline const Parameters kSweptLfo{{lfoShapeID, 0.0f},    {lfoRateID, 20.0f}, {lfoDepthID, 100.0f},
                                  {resonanceID, 100.0f}, {depthID, 40.0f},   {inputID, 12.0f}};

/** The plug-in's output for numFrames frames of noise, all channels one after the other per block. */
std::vector<float> render(const Configuration& configuration, int numFrames);

/** The parameters of a factory preset, read from its file in the embedded bank. */
Parameters factoryPreset(const juce::String& fileName);

/** The energy of the difference over the energy of the reference, in dB (-inf when identical). */
double errorToSignalDb(const std::vector<float>& actual, const std::vector<float>& reference);

/** The samples of a file of raw 32-bit floats as this machine stores them; empty when unreadable. */
std::vector<float> readFloats(const juce::File& file);

/** Whether references are to be written anew from the engine as built rather than compared:
    ONDREL_WRITE_ENGINE_REFERENCES=1 in the environment. */
bool writingReferences();
} // namespace engine_renders
