#include "EngineRenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

// Where the engine's arithmetic was made cheaper (the sine of the LFOs, the power of two of the
// sweep, the tangent of the swept cutoff), its output may move by no more than -140 dB against the
// output of the exact library functions: far below hearing and below a 24-bit file's rounding.
// The references in tests/data/engine-references were rendered by the engine before that change,
// and written anew once when the dry signal came to be held back by the engine's latency (which moves
// every render below mix 100 %); the cheaper engine was then within -145 dB of the exact one. The
// 44.1 kHz renders were written anew once more when the hall came to follow the host's rate, which
// changes its sound at every rate but 48 kHz (whose renders kept every sample). Running
// this test with ONDREL_WRITE_ENGINE_REFERENCES=1 writes them anew from the engine as built.
namespace
{
using engine_renders::Configuration;

constexpr double kErrorToSignalLimitDb = -140.0;
constexpr int kFrames = 12288;

const juce::File kReferenceFolder{ONDREL_ENGINE_REFERENCE_DIR};

std::vector<Configuration> configurations()
{
    using engine_renders::factoryPreset;
    using engine_renders::kSweptLfo;
    using engine_renders::kWorstCase;
    return {
        {"defaults-48k-stereo-512", 48000.0, 2, 512, {}},
        {"worst-case-48k-stereo-512", 48000.0, 2, 512, kWorstCase},
        {"swept-lfo-48k-stereo-512", 48000.0, 2, 512, kSweptLfo},
        {"defaults-44k-mono-512", 44100.0, 1, 512, {}},
        {"swept-lfo-44k-mono-65", 44100.0, 1, 65, kSweptLfo},
        // Deep and slow with 48 dB/oct; bright with a saw and 12 dB/oct; a triangle at 24 dB/oct; a
        // high, resonant sine at 12 dB/oct; a square.
        {"preset-abyssal-drift", 48000.0, 2, 512, factoryPreset("001_Abyssal_Drift.ondl")},
        {"preset-shallow-current", 48000.0, 2, 512, factoryPreset("002_Shallow_Current.ondl")},
        {"preset-tidal-pull", 48000.0, 2, 512, factoryPreset("006_Tidal_Pull.ondl")},
        {"preset-surface-shimmer", 48000.0, 2, 512, factoryPreset("010_Surface_Shimmer.ondl")},
        {"preset-bitter-palace", 48000.0, 2, 512, factoryPreset("039_Bitter_Palace.ondl")},
    };
}

juce::File referenceFile(const Configuration& configuration)
{
    return kReferenceFolder.getChildFile(juce::String(configuration.name) + ".f32");
}

} // namespace

TEST(EngineReference, OutputStaysWithinMinus140DbOfTheExactFunctions)
{
    const bool writing = engine_renders::writingReferences();
    for (const auto& configuration : configurations())
    {
        SCOPED_TRACE(configuration.name);
        if (juce::String(configuration.name).startsWith("preset"))
        {
            ASSERT_EQ(configuration.parameters.size(), 20u) << "the preset's file lost parameters";
        }
        const auto actual = engine_renders::render(configuration, kFrames);
        const auto file = referenceFile(configuration);
        if (writing)
        {
            ASSERT_TRUE(file.replaceWithData(actual.data(), actual.size() * sizeof(float)));
            continue;
        }

        const auto reference = engine_renders::readFloats(file);
        ASSERT_EQ(actual.size(), reference.size()) << file.getFullPathName();
        const double ratio = engine_renders::errorToSignalDb(actual, reference);
        EXPECT_LT(ratio, kErrorToSignalLimitDb);
        std::cout << "[          ] " << configuration.name << ": error to signal " << ratio << " dB\n";
    }
}
