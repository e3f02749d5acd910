/*
 * Turns a named list of parameter values into a processor ready to run: bus layout first, then
 * parameters, then preparation, so that prepareToPlay() sees all of them.
 */
#pragma once

#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <memory>
#include <utility>
#include <vector>

/** The settings the benchmarks time the plug-in with. */
namespace bench
{
struct Scenario
{
    const char* name;
    std::vector<std::pair<juce::String, float>> parameters;
};

// An empty list leaves the processor at the values its constructor gives.
inline const Scenario kDefault{"default", {}};
inline const Scenario kWorstCase{"worst case",
                                 {{slopeID, 2.0f}, // "48 dB/oct"
                                  {wavesFeedbackID, 100.0f},
                                  {wavesSpreadID, 100.0f},
                                  {preDelayID, 250.0f},
                                  {spaceModeID, 5.0f}}}; // "Extra Long"

/** A plug-in with the scenario's parameters set, laid out and prepared. */
inline std::unique_ptr<TLOndrelUnderwaterEffectAudioProcessor>
preparedPlugIn(const Scenario& scenario, double rate, int numChannels, int blockSize)
{
    auto processor = std::make_unique<TLOndrelUnderwaterEffectAudioProcessor>();
    // Any count other than 1 gives stereo.
    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor->setBusesLayout({{layout}, {layout}});
    for (const auto& [id, value] : scenario.parameters)
    {
        // Each id must name a parameter of the plug-in. Scenario values are in the parameter's own
        // units, while the host call takes 0..1.
        auto* parameter = processor->apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }
    processor->setRateAndBufferSizeDetails(rate, blockSize);
    processor->prepareToPlay(rate, blockSize);
    return processor;
}
} // namespace bench
