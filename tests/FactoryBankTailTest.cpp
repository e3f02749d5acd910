#include "FactoryBank.h"
#include "ParameterIDs.h"
#include "PresetManager.h"
#include "ProcessorDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr float kBurstPeak = 0.5f;
constexpr int kOndrelsLair = 4; // index in the bank

/** A preset's reported tail, and the output's level at its end after a short burst, in dB relative to
    the burst's peak (0 when the tail is infinite). */
struct TailOutcome
{
    double reportedTail = 0.0;
    double levelDb = 0.0;
};

/** Renders a quarter second of noise and then silence for the reported tail through a factory preset.
    Stops early once the output lies 20 dB below the limit: a decaying output does not rise again. */
TailOutcome renderBurstThroughPreset(int presetIndex)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    processor.getPresetManager().loadFactoryPreset(presetIndex);
    // Only the waves loop can ring on by itself; the hall is linear and its decay is measured in the
    // space section's tests. Without the reverb send the direct path falls silent within seconds, so
    // the 250 renders stay quick, while a droning resonator would hold the output up to the end.
    auto* wet = processor.apvts.getParameter(wetID);
    wet->setValueNotifyingHost(0.0f);
    ProcessorDriver host(processor, kRate, kBlock);

    TailOutcome outcome{processor.getTailLengthSeconds(), 0.0};
    if (std::isinf(outcome.reportedTail))
        return outcome;

    const int burstBlocks = static_cast<int>(0.25 * kRate) / kBlock;
    const int tailBlocks = static_cast<int>(std::ceil(outcome.reportedTail * kRate / kBlock));
    const int windowBlocks = static_cast<int>(0.1 * kRate) / kBlock;
    for (int b = 0; b < burstBlocks; ++b)
        host.processNoise(kBurstPeak);

    float windowPeak = 0.0f;
    for (int b = 0; b < tailBlocks; ++b)
    {
        const auto& block = host.processNoise(0.0f);
        if (b % windowBlocks == 0)
            windowPeak = 0.0f;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            windowPeak = std::max(windowPeak, block.getMagnitude(ch, 0, kBlock));
        outcome.levelDb = juce::Decibels::gainToDecibels(windowPeak / kBurstPeak, -200.0f);
        if (b % windowBlocks == windowBlocks - 1 && outcome.levelDb < -80.0)
            break;
    }
    return outcome;
}

// A musician auditioning presets with the transport stopped must hear each one fall silent: apart from
// "Ondrel's Lair", which drones on purpose (and says so with an infinite tail), every factory preset's
// response to a burst (reverb send aside) is 60 dB down by the end of the tail it reports to the host.
TEST(FactoryBankTail, OnlyOndrelsLairRingsOnAfterTheInputStops)
{
    const int numPresets =
        static_cast<int>(PresetManager::parseFactoryIndex(FactoryBank::readText("presets.json")).size());
    ASSERT_EQ(numPresets, 250);

    std::vector<TailOutcome> outcomes(static_cast<size_t>(numPresets));
    std::atomic<int> next{0};
    auto work = [&]
    {
        for (int index; (index = next++) < numPresets;)
            outcomes[static_cast<size_t>(index)] = renderBurstThroughPreset(index);
    };
    std::vector<std::thread> workers(std::max(1u, std::thread::hardware_concurrency()));
    for (auto& worker : workers)
        worker = std::thread(work);
    for (auto& worker : workers)
        worker.join();

    for (int index = 0; index < numPresets; ++index)
    {
        const auto& outcome = outcomes[static_cast<size_t>(index)];
        if (index == kOndrelsLair)
        {
            EXPECT_TRUE(std::isinf(outcome.reportedTail)) << "Ondrel's Lair";
            continue;
        }
        ASSERT_FALSE(std::isinf(outcome.reportedTail)) << "preset " << index + 1 << " rings on by itself";
        EXPECT_LT(outcome.levelDb, -60.0)
            << "preset " << index + 1 << " after its reported tail of " << outcome.reportedTail << " s";
    }
}
} // namespace
