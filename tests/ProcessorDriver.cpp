/*
 * Sets up a processor once and then feeds it block after block through a single buffer. Parameter
 * changes go through the host-notifying call, and the bypass flag is read anew for each block.
 */
#include "ProcessorDriver.h"

ProcessorDriver::ProcessorDriver(TLOndrelUnderwaterEffectAudioProcessor& processorToDrive, double sampleRate,
                                 int blockSize, int numChannels)
    : processor(processorToDrive), block(numChannels, blockSize)
{
    // Any channel count other than 1 is laid out as stereo.
    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    // The layout, rate and block size have to be in place before prepareToPlay().
    processor.setBusesLayout({{layout}, {layout}});
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    midi.ensureSize(1024);
}

void ProcessorDriver::set(const juce::String& parameterID, float value)
{
    auto* parameter = processor.apvts.getParameter(parameterID);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void ProcessorDriver::changeRandomParameter(juce::AudioProcessor& processor, juce::Random& random)
{
    const auto& parameters = processor.getParameters();
    auto* parameter = parameters[random.nextInt(parameters.size())];
    // The value is normalised, 0 to 1, so it fits whichever parameter was drawn.
    parameter->setValueNotifyingHost(random.nextFloat());
}

const juce::AudioBuffer<float>& ProcessorDriver::processNoise(float amplitude)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample(ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return process();
}

// The output replaces the input in the block, so calling this again without refilling processes
// the previous output.
const juce::AudioBuffer<float>& ProcessorDriver::process()
{
    if (hostBypasses)
        processor.processBlockBypassed(block, midi);
    else
        processor.processBlock(block, midi);
    return block;
}
