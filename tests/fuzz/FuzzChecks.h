#pragma once

#include "PluginProcessor.h"

#include <cstdio>
#include <cstdlib>

/** Stops the fuzzer with a finding when an invariant breaks. */
inline void require(bool condition, const char* invariant)
{
    if (condition)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}

/** Every parameter holds a value inside its range, as the host and the engine expect; NaN fails. */
inline void requireParametersInRange(const TLOndrelUnderwaterEffectAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(parameter);
        require(ranged != nullptr, "every parameter is ranged");
        const auto normalised = ranged->getValue();
        require(normalised >= 0.0f && normalised <= 1.0f, "normalised value within 0..1");

        const auto raw = processor.apvts.getRawParameterValue(ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        require(raw >= range.start && raw <= range.end, "value within the parameter's range");
    }
}

/** Constructing the plug-in is costly (the reverb's memory), so the fuzzers keep their instances
    and reset them to a freshly constructed instance's state before every input. */
class ReusedProcessor
{
public:
    ReusedProcessor() { processor.getStateInformation(freshState); }

    TLOndrelUnderwaterEffectAudioProcessor& reset()
    {
        auto& manager = processor.getMidiLearnManager();
        manager.finishLearning();
        manager.clearAllMappings();
        manager.timerCallback(); // tells the listeners of values left waiting, before the reset below
        processor.setStateInformation(freshState.getData(), static_cast<int>(freshState.getSize()));
        return processor;
    }

private:
    TLOndrelUnderwaterEffectAudioProcessor processor;
    juce::MemoryBlock freshState;
};
