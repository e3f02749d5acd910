#include "OndrelUnderwaterEffect.h"

#include <algorithm>

void OndrelUnderwaterEffect::prepare(const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = std::max(1, static_cast<int>(spec.numChannels));
    reset();
}

void OndrelUnderwaterEffect::reset() {}

// The effect chain is not in place yet: the wet copy passes unchanged.
void OndrelUnderwaterEffect::process(juce::AudioBuffer<float>&) {}
