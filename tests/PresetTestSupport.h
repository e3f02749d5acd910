#pragma once

#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "PresetManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

/** Parameter values by ID, in their own units (choice index, 0/1 for the switch). */
using ParameterValues = std::map<juce::String, float>;

/** "Ondrel's Lair", the fifth factory preset. */
inline const ParameterValues kOndrelsLair{
    {onID, 1.0f},           {inputID, 0.0f},     {mixID, 100.0f},       {outputID, 0.0f},
    {wavesModeID, 0.0f},    {wavesRateID, 0.4f}, {wavesDepthID, 65.0f}, {wavesFeedbackID, 70.0f},
    {wavesSpreadID, 55.0f}, {depthID, 75.0f},    {resonanceID, 50.0f},  {slopeID, 2.0f},
    {lfoShapeID, 4.0f},     {lfoRateID, 0.3f},   {lfoDepthID, 65.0f},   {spaceModeID, 4.0f},
    {preDelayID, 50.0f},    {dampID, 70.0f},     {toneID, -40.0f},      {wetID, 55.0f},
};

/** The value every parameter starts with. */
inline const ParameterValues kDefaults{
    {onID, 1.0f},           {inputID, 0.0f},     {mixID, 100.0f},       {outputID, 0.0f},
    {wavesModeID, 2.0f},    {wavesRateID, 0.4f}, {wavesDepthID, 50.0f}, {wavesFeedbackID, 0.0f},
    {wavesSpreadID, 50.0f}, {depthID, 80.0f},    {resonanceID, 30.0f},  {slopeID, 1.0f},
    {lfoShapeID, 0.0f},     {lfoRateID, 0.25f},  {lfoDepthID, 50.0f},   {spaceModeID, 2.0f},
    {preDelayID, 0.0f},     {dampID, 50.0f},     {toneID, 40.0f},       {wetID, 35.0f},
};

/**
    A processor whose preset manager keeps its user presets in a scratch folder, so no test touches
    the real documents folder. `freshManager()` makes another manager over the same state, as a
    tool or a reopened plug-in would.
*/
class PresetTest : public ::testing::Test
{
protected:
    PresetTest()
    {
        userFolder().createDirectory(); // as the first save makes it
        manager->presetFolder = userFolder();
        manager->userPresetFolder = userFolder();
    }

    std::unique_ptr<PresetManager> freshManager(const juce::File& folder)
    {
        return std::make_unique<PresetManager>(state, folder);
    }

    ~PresetTest() override { scratch.deleteRecursively(); }

    juce::File userFolder() const { return scratch.getChildFile(PresetManager::kFolderName); }

    float value(const juce::String& id) const { return processor.apvts.getRawParameterValue(id)->load(); }

    void setValue(const juce::String& id, float newValue)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(newValue));
    }

    ParameterValues allValues() const
    {
        ParameterValues values;
        for (const auto& [id, unused] : kDefaults)
            values[id] = value(id);
        return values;
    }

    void expectValues(const ParameterValues& expected) const
    {
        for (const auto& [id, expectedValue] : expected)
            EXPECT_NEAR(value(id), expectedValue, 1.0e-4f) << id;
    }

    juce::var storedPresetIndex() const { return processor.apvts.state.getProperty("presetIndex"); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    // A unique name: CTest runs tests in parallel processes, which would all pick the same first
    // non-existent name before any of them creates it.
    juce::File scratch{juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("ondrel-preset-test-" + juce::Uuid().toString())};
    PresetManager* const manager = &processor.getPresetManager();
    // A view of the processor's state for other managers; tests save on no other thread.
    juce::CriticalSection stateLock;
    PluginState state{processor.apvts, stateLock};
};
