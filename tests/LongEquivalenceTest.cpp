#include "EngineRenders.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

// The engine's stages may be restructured for speed (blocks of steps, lanes, another order of the
// arithmetic) only where the output stays within -140 dB of what it was, and bit for bit is better.
// The short references cover a quarter of a second; the hall's loop takes more than half a second
// to come round, so an error that only grows with every trip would pass them. These renders run ten
// seconds of noise through the whole plug-in: eighteen trips round the loop.
//
// Ten seconds of stereo output would make megabytes of reference; every 61st output value is stored
// instead (the stride shares no factor with the hall's steps or the block size), which measures the
// error as well on a signal whose every sample carries the loop's whole history. A digest of the
// whole output tells whether it is still the same bit for bit. Running this test with
// ONDREL_WRITE_ENGINE_REFERENCES=1 writes both anew from the engine as built.
namespace
{
using engine_renders::Configuration;

constexpr double kErrorToSignalLimitDb = -140.0;
constexpr int kFrames = 480000; // 10 s at 48 kHz
constexpr size_t kStride = 61;

const juce::File kReferenceFolder{ONDREL_ENGINE_REFERENCE_DIR};

std::vector<Configuration> configurations()
{
    using engine_renders::factoryPreset;
    using engine_renders::kWorstCase;
    return {
        {"long-defaults", 48000.0, 2, 512, {}},
        {"long-worst-case", 48000.0, 2, 512, kWorstCase},
        {"long-preset-abyssal-drift", 48000.0, 2, 512, factoryPreset("001_Abyssal_Drift.ondl")},
        {"long-preset-bitter-palace", 48000.0, 2, 512, factoryPreset("039_Bitter_Palace.ondl")},
    };
}

std::vector<float> everyStrideth(const std::vector<float>& samples)
{
    std::vector<float> kept;
    for (size_t i = 0; i < samples.size(); i += kStride)
        kept.push_back(samples[i]);
    return kept;
}

/** A 64-bit FNV-1a digest of the samples' bytes, as hexadecimal text. */
juce::String digestOf(const std::vector<float>& samples)
{
    juce::uint64 hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const juce::uint8*>(samples.data());
    for (size_t i = 0; i < samples.size() * sizeof(float); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return juce::String::toHexString((juce::int64)hash);
}
} // namespace

TEST(LongEquivalence, TenSecondsThroughTheHallStayWithinMinus140Db)
{
    for (const auto& configuration : configurations())
    {
        SCOPED_TRACE(configuration.name);
        const auto output = engine_renders::render(configuration, kFrames);
        const auto sampled = everyStrideth(output);
        const auto samplesFile = kReferenceFolder.getChildFile(juce::String(configuration.name) + ".f32");
        const auto digestFile = samplesFile.withFileExtension("digest");
        if (engine_renders::writingReferences())
        {
            ASSERT_TRUE(samplesFile.replaceWithData(sampled.data(), sampled.size() * sizeof(float)));
            ASSERT_TRUE(digestFile.replaceWithText(digestOf(output) + "\n"));
            continue;
        }

        const auto reference = engine_renders::readFloats(samplesFile);
        ASSERT_EQ(sampled.size(), reference.size()) << samplesFile.getFullPathName();
        const auto ratio = engine_renders::errorToSignalDb(sampled, reference);
        EXPECT_LT(ratio, kErrorToSignalLimitDb);
        const auto bitForBit = digestOf(output) == digestFile.loadFileAsString().trim();
        std::cout << "[          ] " << configuration.name << ": error to signal " << ratio << " dB"
                  << (bitForBit ? ", bit for bit" : ", not bit for bit") << "\n";
    }
}
