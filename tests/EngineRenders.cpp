#include "EngineRenders.h"

#include "FactoryBank.h"
#include "ProcessorDriver.h"

namespace engine_renders
{
std::vector<float> render(const Configuration& configuration, int numFrames)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver driver(processor, configuration.sampleRate, configuration.blockSize,
                           configuration.numChannels);
    for (const auto& [id, value] : configuration.parameters)
        driver.set(id, value);

    std::vector<float> output;
    for (int frames = 0; frames < numFrames; frames += configuration.blockSize)
    {
        const auto& block = driver.processNoise(0.5f);
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            output.insert(output.end(), block.getReadPointer(ch),
                          block.getReadPointer(ch) + block.getNumSamples());
    }
    return output;
}

Parameters factoryPreset(const juce::String& fileName)
{
    const auto xml = juce::parseXML(FactoryBank::readText(fileName));
    Parameters parameters;
    if (xml == nullptr)
        return parameters;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        parameters.emplace_back(xml->getAttributeName(i),
                                static_cast<float>(xml->getDoubleAttribute(xml->getAttributeName(i))));
    return parameters;
}
} // namespace engine_renders
