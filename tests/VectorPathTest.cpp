#include "EngineRenders.h"
#include "ProcessorDriver.h"
#include "VectorPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#if ONDREL_X86_KERNELS
#include <cpuid.h>
#include <immintrin.h>
#endif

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

#if ONDREL_X86_KERNELS
/** True when the processor reports through XGETBV which register states are in use. */
bool canReadStatesInUse()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(0x0d, 1, &eax, &ebx, &ecx, &edx) != 0 && (eax & (1u << 2)) != 0;
}

/** True while the upper halves of the YMM registers or the upper 256 bits of the ZMM registers hold
    anything: the state in which the processor slows down code that uses the older SSE encoding. */
bool upperVectorHalvesInUse()
{
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    constexpr unsigned ymmUpperHalves = 1u << 2, zmmUpperHalves = 1u << 6;
    return (low & (ymmUpperHalves | zmmUpperHalves)) != 0;
}

ONDREL_TARGET_AVX2 void clearUpperVectorHalves()
{
    _mm256_zeroupper();
}
#endif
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

#if ONDREL_X86_KERNELS
// A block must end with the vector registers' upper halves cleared. Left in use, they make every
// SSE instruction after it, in the host or in the next plug-in on the same thread, wait on them: a
// reverb hosted after ours ran four times slower. Each set-up reaches different kernels.
TEST(VectorPaths, EveryPathEndsItsBlocksWithTheUpperVectorHalvesCleared)
{
    if (!canReadStatesInUse())
        GTEST_SKIP() << "this processor does not report which register states are in use";

    const Configuration configurations[] = {
        {"defaults, 48 kHz stereo, block 512", 48000.0, 2, 512, {}},
        {"worst case, 48 kHz stereo, block 512", 48000.0, 2, 512, kWorstCase},
        {"swept LFO, 44.1 kHz mono, block 65", 44100.0, 1, 65, kSweptLfo},
    };

    RestoreActivePath restore;
    for (const auto path : VectorPath::supportedPaths())
        for (const auto& configuration : configurations)
        {
            SCOPED_TRACE(std::string(VectorPath::name(path)) + ", " + configuration.name);
            ASSERT_TRUE(VectorPath::force(path));
            TLOndrelUnderwaterEffectAudioProcessor processor;
            ProcessorDriver driver(processor, configuration.sampleRate, configuration.blockSize,
                                   configuration.numChannels);
            for (const auto& [id, value] : configuration.parameters)
                driver.set(id, value);
            for (int block = 0; block < 4; ++block)
            {
                clearUpperVectorHalves();
                driver.processNoise(0.5f);
                EXPECT_FALSE(upperVectorHalvesInUse()) << "after block " << block;
            }
        }
}
#endif
