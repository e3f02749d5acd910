#include "TaskbarComponent.h"

#include "PluginProcessor.h"

TaskbarComponent::TaskbarComponent(TLOndrelUnderwaterEffectAudioProcessor&,
                                   juce::AudioProcessorValueTreeState&)
{
}

TaskbarComponent::~TaskbarComponent() = default;

void TaskbarComponent::setWindowRatio(float) {}
