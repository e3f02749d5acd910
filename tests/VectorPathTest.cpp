#include "EngineRenders.h"
#include "VectorPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using engine_renders::Configuration;
using engine_renders::kSweptLfo;
using engine_renders::kWorstCase;

/** Keeps the active path as it found it, whatever the test forces. */
struct RestoreActivePath
{
    ~RestoreActivePath() { VectorPath::force(previous); }
    VectorPath::Kind previous = VectorPath::active();
};

/** The plug-in's output, all channels one after the other, for about a second of noise. */
std::vector<float> render(const Configuration& configuration)
{
    return engine_renders::render(configuration, static_cast<int>(configuration.sampleRate));
}

/** The index of the first sample whose bits differ, or -1. Bits, not values: -0 and NaN count too. */
long firstDifference(const std::vector<float>& actual, const std::vector<float>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(&actual[i], &expected[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}
} // namespace

// Every vector path must give the baseline's samples bit for bit, for the settings that load each
// stage differently and for the edges the kernels see: block sizes around and off their widths,
// mono (the equaliser's and the console's dropped right channel), and other rates.
TEST(VectorPaths, EveryPathRendersTheBaselinesSamples)
{
    const auto paths = VectorPath::supportedPaths();
    if (paths.size() < 2)
        GTEST_SKIP() << "this processor runs the baseline path only";

    const Configuration configurations[] = {
        {"defaults, 48 kHz stereo, block 512", 48000.0, 2, 512, {}},
        {"worst case, 48 kHz stereo, block 512", 48000.0, 2, 512, kWorstCase},
        {"swept LFO, 48 kHz stereo, block 512", 48000.0, 2, 512, kSweptLfo},
        {"defaults, 44.1 kHz mono, block 512", 44100.0, 1, 512, {}},
        {"worst case, 48 kHz stereo, block 1", 48000.0, 2, 1, kWorstCase},
        {"swept LFO, 48 kHz stereo, block 3", 48000.0, 2, 3, kSweptLfo},
        {"defaults, 48 kHz stereo, block 64", 48000.0, 2, 64, {}},
        {"swept LFO, 44.1 kHz mono, block 65", 44100.0, 1, 65, kSweptLfo},
        {"worst case, 96 kHz stereo, block 4096", 96000.0, 2, 4096, kWorstCase},
        {"worst case, 44.1 kHz mono, block 3", 44100.0, 1, 3, kWorstCase},
    };

    RestoreActivePath restore;
    for (const auto& configuration : configurations)
    {
        SCOPED_TRACE(configuration.name);
        ASSERT_TRUE(VectorPath::force(VectorPath::Kind::baseline));
        const auto expected = render(configuration);

        for (const auto path : paths)
        {
            if (path == VectorPath::Kind::baseline)
                continue;
            ASSERT_TRUE(VectorPath::force(path));
            const auto actual = render(configuration);
            ASSERT_EQ(actual.size(), expected.size());
            const long difference = firstDifference(actual, expected);
            EXPECT_EQ(difference, -1) << VectorPath::name(path) << " differs first at value " << difference
                                      << ": " << actual[static_cast<size_t>(difference)] << " instead of "
                                      << expected[static_cast<size_t>(difference)];
        }
    }
}

// Forcing reaches only what the processor can run, and the start-up choice is the measured fastest
// of those: AVX2 where the processor has it, even beside AVX-512.
TEST(VectorPaths, ForcingAcceptsOnlySupportedPaths)
{
    RestoreActivePath restore;
    EXPECT_EQ(VectorPath::active(), VectorPath::best());
    EXPECT_EQ(VectorPath::best(), VectorPath::isSupported(VectorPath::Kind::avx2)
                                      ? VectorPath::Kind::avx2
                                      : VectorPath::Kind::baseline);
    EXPECT_TRUE(VectorPath::isSupported(VectorPath::Kind::baseline));
    for (const auto kind : {VectorPath::Kind::baseline, VectorPath::Kind::avx2, VectorPath::Kind::avx512})
    {
        const auto before = VectorPath::active();
        const bool forced = VectorPath::force(kind);
        EXPECT_EQ(forced, VectorPath::isSupported(kind)) << VectorPath::name(kind);
        EXPECT_EQ(VectorPath::active(), forced ? kind : before) << VectorPath::name(kind);
    }
}
