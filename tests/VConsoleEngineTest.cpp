/*
 * Checks the console's stored curve tables first and then the engine that processes audio with two
 * channels. The table tests walk the records from curveTables(), comparing entries with exact
 * reference rows, with the expected direction and sign, and with a fitted polynomial. The engine
 * tests treat VConsoleEngine as a black box: prepare() sets the sample rate, then each frame calls
 * one() with true for the first channel and false for the second, or processBlock() handles a run
 * of frames in place. Several of them run two engines side by side and demand exactly equal
 * output, so even a rounding difference fails.
 */
#include "VConsoleCurves.h"
#include "VConsoleEngine.h"

#include "StageSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** Output of channel 0 after a long constant input, with channel 1 fed the same. */
double settledOutput(double input, double sampleRate = 48000.0)
{
    VConsoleEngine console;
    console.prepare(sampleRate);
    double y = 0.0;
    // One second of frames lets the engine's memories settle, so only the last output is returned.
    // Both channels are called in each frame to keep the frame order the engine expects.
    for (int i = 0; i < static_cast<int>(sampleRate); ++i)
    {
        y = console.one(input, true);
        console.one(input, false);
    }
    return y;
}

std::vector<float> noise(int samples, unsigned seed, float level)
{
    return stage_test::uniformNoise(samples, seed, level);
}

/** A polynomial a1 x + a2 x^2 + ... evaluated at x. */
double polynomial(const std::vector<double>& coefficients, double x)
{
    // The power starts at x, not 1, so there is no constant term and the result at x = 0 is
    // exactly 0. For coefficients {a1, a2} and x = 2 the sum is 2 a1 + 4 a2.
    double sum = 0.0, power = x;
    for (double c : coefficients)
    {
        sum += c * power;
        power *= x;
    }
    return sum;
}

struct CurveTable
{
    const char* name;
    const float* entries;
    float sign; // sign of the stored entries
    // Entry i stands for the input x = i / scale.
    float scale;
    // Coefficients for the magnitude of an entry, lowest power first. For kM0_pos entry 100, x =
    // 100 / 142.143 = 0.7035 and the polynomial gives about 0.09933, in line with its reference
    // row.
    std::vector<double> shape;
    double tolerance;
    // Pairs of index and magnitude. The magnitudes carry no sign, so comparisons take the absolute
    // value of the entry first.
    std::vector<std::pair<int, float>> referenceRows;
};

const std::vector<CurveTable>& curveTables()
{
    // Built once on first use; callers share it by reference.
    static const std::vector<CurveTable> tables = {
        {"kPOST_neg",
         vc::kPOST_neg,
         1.0f,
         vc::kPostScale,
         {0.02734316, -0.0040805803, 0.00024690352},
         1.1e-6,
         {{0, 0.0f},
          {1, 9.60174366e-05f},
          {10, 0.000966389838f},
          {25, 0.0023961314f},
          {50, 0.00473003602f},
          {75, 0.00700071547f},
          {100, 0.00921048597f},
          {125, 0.0113597671f},
          {150, 0.0134500256f},
          {175, 0.0154821156f},
          {199, 0.0173792802f}}},
        {"kM0_neg",
         vc::kM0_neg,
         -1.0f,
         vc::kDriveScale,
         {0.14442671, 0.0022112907, -0.0001415136, -7.0117265e-05},
         4.0e-7,
         {{0, 0.0f},
          {1, 0.0010161543f},
          {10, 0.0101714246f},
          {25, 0.0254691206f},
          {50, 0.0510698073f},
          {75, 0.0767945647f},
          {100, 0.102634713f},
          {125, 0.128580198f},
          {150, 0.154619336f},
          {175, 0.180738509f},
          {199, 0.205873519f}}},
        {"kM0_pos",
         vc::kM0_pos,
         1.0f,
         vc::kDriveScale,
         {0.14442484, -0.0045754588, -4.7666403e-05, 2.0322702e-05},
         2.0e-7,
         {{0, 0.0f},
          {1, 0.00101581798f},
          {10, 0.0101378197f},
          {25, 0.0252595302f},
          {50, 0.0502348319f},
          {75, 0.0749248564f},
          {100, 0.0993292257f},
          {125, 0.123448089f},
          {150, 0.147282049f},
          {175, 0.170832038f},
          {199, 0.193174049f}}},
    };
    return tables;
}
} // namespace

TEST(VConsoleCurvesTest, ReferenceRowsAreExact)
{
    for (const auto& table : curveTables())
    {
        SCOPED_TRACE(table.name);
        for (const auto& [index, magnitude] : table.referenceRows)
            EXPECT_EQ(std::fabs(table.entries[index]), magnitude) << "entry " << index;
    }
}

TEST(VConsoleCurvesTest, EntriesRiseMonotonicallyWithTheirSign)
{
    for (const auto& table : curveTables())
    {
        SCOPED_TRACE(table.name);
        for (int i = 1; i < vc::kCurveSize; ++i)
        {
            // Multiplying by the sign turns a falling negative table into a rising one, so one
            // strict comparison serves both kinds. Equal neighbours fail too.
            EXPECT_GT(table.entries[i] * table.sign, table.entries[i - 1] * table.sign) << "entry " << i;
            // The loop starts at 1 because entry 0 is zero, where a sign carries no meaning.
            EXPECT_EQ(std::signbit(table.entries[i]), table.sign < 0.0f) << "entry " << i;
        }
    }
}

TEST(VConsoleCurvesTest, EntriesFollowTheirCurveShape)
{
    for (const auto& table : curveTables())
    {
        SCOPED_TRACE(table.name);
        for (int i = 0; i < vc::kCurveSize; ++i)
        {
            const bool isReference = std::any_of(table.referenceRows.begin(), table.referenceRows.end(),
                                                 [i](const auto& row) { return row.first == i; });
            if (isReference)
                continue; // measured values, exact by the test above
            const double x = i / double(table.scale);
            EXPECT_NEAR(std::fabs(table.entries[i]), polynomial(table.shape, x), table.tolerance)
                << "entry " << i;
        }
    }
}

TEST(VConsoleCurvesTest, PostCurveIsSymmetric)
{
    // This ties kPOST_pos to the table that curveTables() does cover, so its values need no record
    // of their own. At entry 0 the comparison still holds, since 0 and -0 compare equal.
    for (int i = 0; i < vc::kCurveSize; ++i)
        EXPECT_EQ(vc::kPOST_pos[i], -vc::kPOST_neg[i]) << "entry " << i;
}

TEST(VConsoleCurvesTest, ScalesPlaceTheLastEntry)
{
    // A float widens to double without change, so these literals pin the exact stored values. They
    // put entry 199 at about 0.707 for the post curve and about 1.4 for the drive curves.
    EXPECT_EQ(double(vc::kPostScale), 281.47100830078125);
    EXPECT_EQ(double(vc::kDriveScale), 142.14300537109375);
}

TEST(VConsoleEngineTest, ConstantInputsSettleOnTheVoicedLevels)
{
    struct Case
    {
        double input, output, tolerance;
    };
    // Each tolerance is half a unit of the last digit given: 5e-5 for 0.0836 and 5e-4 for 0.556.
    // Opposite inputs settle on different magnitudes, so the signs need separate cases.
    const Case cases[] = {
        {0.1, 0.0836, 5e-5}, {-0.1, -0.0828, 5e-5}, {1.0, 0.556, 5e-4}, {-1.0, -0.522, 5e-4}};
    for (const auto& c : cases)
        EXPECT_NEAR(settledOutput(c.input), c.output, c.tolerance) << "input " << c.input;
}

TEST(VConsoleEngineTest, SaturationClampsWithoutOvershoot)
{
    const double positiveCeiling = settledOutput(1.0);
    const double negativeFloor = settledOutput(-1.0);
    // Exact equality shows that an input of 1.0 already sits on the clamp: a much larger input
    // must not move the settled level at all.
    for (double input : {2.0, 10.0, 1.0e6})
    {
        EXPECT_EQ(settledOutput(input), positiveCeiling) << input;
        EXPECT_EQ(settledOutput(-input), negativeFloor) << input;
    }

    // Lies below the negative floor of about -0.522, so the first comparison has a valid starting
    // point.
    double previous = -1.0;
    for (double input = -3.0; input <= 3.0; input += 0.05)
    {
        // The lower rate shortens each settling run to 8000 frames, which matters because the
        // sweep makes about 120 of them.
        const double output = settledOutput(input, 8000.0);
        EXPECT_GE(output, previous) << "input " << input;
        previous = output;
    }
}

TEST(VConsoleEngineTest, SinePeaksAreAsymmetric)
{
    VConsoleEngine console;
    console.prepare(48000.0);
    double highest = 0.0, lowest = 0.0;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 48000; ++i)
    {
        const double x = 0.5 * std::sin(2.0 * pi * 1000.0 * i / 48000.0);
        const double y = console.one(x, true);
        console.one(x, false);
        // The first half second is left out so that the start-up transient cannot set a peak. The
        // rest holds 500 cycles of 48 samples, and each cycle has samples right at the crest and
        // the trough.
        if (i >= 24000)
        {
            highest = std::max(highest, y);
            lowest = std::min(lowest, y);
        }
    }
    EXPECT_NEAR(highest, 0.405, 5e-4);
    EXPECT_NEAR(lowest, -0.387, 5e-4);
}

TEST(VConsoleEngineTest, SilenceGivesTheAlternatingOffsetOnBothChannels)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        VConsoleEngine console;
        console.prepare(rate);
        for (int frame = 0; frame < 1000; ++frame)
        {
            // The sign changes once per frame, not once per call: both channels see +1e-15 in
            // frame 0 and -1e-15 in frame 1. Starting on the positive sign is part of the state
            // that prepare() sets up.
            const double expected = frame % 2 == 0 ? 1.0e-15 : -1.0e-15;
            ASSERT_EQ(console.one(0.0, true), expected) << "frame " << frame;
            ASSERT_EQ(console.one(0.0, false), expected) << "frame " << frame;
        }
    }
}

TEST(VConsoleEngineTest, FirstChannelIgnoresTheSecond)
{
    const auto a = noise(4096, 1, 0.8f);
    const auto b = noise(4096, 2, 0.8f);
    VConsoleEngine stereo, mono;
    stereo.prepare(48000.0);
    mono.prepare(48000.0);
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Both engines get the same first channel, while the second differs: b in one, a copy of a
        // in the other. State leaking from the second channel into the first would make the
        // outputs part.
        const double stereoOut = stereo.one(a[i], true);
        stereo.one(b[i], false);
        const double monoOut = mono.one(a[i], true);
        mono.one(a[i], false);
        ASSERT_EQ(stereoOut, monoOut) << "sample " << i;
    }
}

TEST(VConsoleEngineTest, BlockProcessingMatchesPerSampleCalls)
{
    // The two channels use different seeds so that swapped or mixed channels show up.
    const auto a = noise(5000, 3, 1.5f);
    const auto b = noise(5000, 4, 1.5f);
    VConsoleEngine perSample, perBlock, perMonoBlock;
    for (auto* console : {&perSample, &perBlock, &perMonoBlock})
        console->prepare(44100.0);

    std::vector<float> expectedLeft(a.size()), expectedRight(a.size()), expectedMono(a.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        expectedLeft[i] = static_cast<float>(perSample.one(a[i], true));
        expectedRight[i] = static_cast<float>(perSample.one(b[i], false));
    }
    // A null right channel must give the same left output as feeding the input to both channels
    // and dropping the second result.
    VConsoleEngine monoReference;
    monoReference.prepare(44100.0);
    for (size_t i = 0; i < a.size(); ++i)
    {
        expectedMono[i] = static_cast<float>(monoReference.one(a[i], true));
        monoReference.one(a[i], false);
    }

    auto left = a, right = b, mono = a;
    // Sizes just around 64, a single frame and an empty block check that state carries over block
    // boundaries. One round adds up to 842 frames, so the 5000 frames end partway through the
    // sixth round, with the 130 cut to the 78 that remain.
    const int blockSizes[] = {1, 63, 64, 65, 0, 7, 512, 130};
    int start = 0;
    for (int block = 0; start < static_cast<int>(a.size()); ++block)
    {
        const int n = std::min(blockSizes[block % 8], static_cast<int>(a.size()) - start);
        perBlock.processBlock(left.data() + start, right.data() + start, n);
        perMonoBlock.processBlock(mono.data() + start, nullptr, n);
        start += n;
    }
    EXPECT_EQ(left, expectedLeft);
    EXPECT_EQ(right, expectedRight);
    EXPECT_EQ(mono, expectedMono);
}

TEST(VConsoleEngineTest, PreparingAgainClearsTheMemories)
{
    const auto signal = noise(2048, 5, 0.9f);
    VConsoleEngine reused, fresh;
    reused.prepare(44100.0);
    for (float x : signal)
    {
        reused.one(x, true);
        reused.one(x, false);
    }
    // Preparing at a different rate after a full run must leave no trace of the old signal or of
    // the old rate.
    reused.prepare(96000.0);
    fresh.prepare(96000.0);
    for (float x : signal)
    {
        ASSERT_EQ(reused.one(x, true), fresh.one(x, true));
        ASSERT_EQ(reused.one(x, false), fresh.one(x, false));
    }
}

TEST(VConsoleEngineTest, NotANumberDoesNotReachTheOutput)
{
    VConsoleEngine console;
    console.prepare(48000.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isfinite(console.one(nan, true)));
    EXPECT_TRUE(std::isfinite(console.one(nan, false)));
    // A value that is not a number would persist in any feedback memory it entered, so ordinary
    // input follows for 1000 frames to show that neither channel stored it.
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(std::isfinite(console.one(0.3, true)));
        ASSERT_TRUE(std::isfinite(console.one(-0.3, false)));
    }
}

TEST(VConsoleEngineTest, ClearRestartsTheEngineAsPrepareLeftIt)
{
    const auto loud = noise(4800, 7, 0.9f);
    const auto probe = noise(480, 8, 0.3f);

    VConsoleEngine used, fresh;
    used.prepare(48000.0);
    fresh.prepare(48000.0);
    auto left = loud, right = loud;
    used.processBlock(left.data(), right.data(), (int)left.size());
    // clear() takes no rate, so the match with an engine prepared at 48000 also shows that the
    // prepared settings survive it while the signal memories go.
    used.clear();

    auto usedLeft = probe, usedRight = probe, freshLeft = probe, freshRight = probe;
    used.processBlock(usedLeft.data(), usedRight.data(), (int)probe.size());
    fresh.processBlock(freshLeft.data(), freshRight.data(), (int)probe.size());
    EXPECT_EQ(usedLeft, freshLeft);
    EXPECT_EQ(usedRight, freshRight);
}
