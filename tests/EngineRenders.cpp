/*
 * Plays noise through a fresh plug-in instance block by block, gathers the output in one flat
 * vector and measures in dB how far one such vector lies from another. Stored renders come back
 * from disk as raw floats in the same order, so the two compare index by index. A set-up's
 * parameters can be taken from a preset's XML attributes, name and value as they stand.
 */
#include "EngineRenders.h"

#include "FactoryBank.h"
#include "ProcessorDriver.h"

#include <cmath>
#include <cstdlib>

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
    // Whole blocks only, so the output can exceed numFrames: 12288 frames in blocks of 65 take 190
    // blocks, which is 12350 frames per channel.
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
double errorToSignalDb(const std::vector<float>& actual, const std::vector<float>& reference)
{
    double error = 0.0, signal = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        // Indexed by the reference's length: actual must be at least as long.
        const double difference = static_cast<double>(actual[i]) - reference[i];
        error += difference * difference;
        signal += static_cast<double>(reference[i]) * reference[i];
    }
    // A ratio of energies, hence 10 and not 20: -140 dB is 1e-14 in energy, or 1e-7 in amplitude.
    return 10.0 * std::log10(error / signal);
}

std::vector<float> readFloats(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return {};
    std::vector<float> samples(data.getSize() / sizeof(float));
    data.copyTo(samples.data(), 0, samples.size() * sizeof(float));
    return samples;
}

bool writingReferences()
{
    return std::getenv("ONDREL_WRITE_ENGINE_REFERENCES") != nullptr;
}
} // namespace engine_renders
