// Host automation arrives as a new value at each block start. Played over a steady sine, no such
// step may reach the output as a click: the largest second difference of the output while a
// parameter moves stays within a few times the largest one the same sine gives with the parameter
// held still at any of the values it passes.

#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "ProcessorDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The host plays 48 kHz in blocks of 512 and a steady sine, long enough before the parameter moves for
// the hall and the resonator to take it up.
constexpr double kRate = 48000.0;
constexpr int kBlockSize = 512, kWarmUpBlocks = 24;
constexpr double kSineHz = 200.0, kSineLevel = 0.25;
constexpr float kMostClickRatio = 3.0f;

struct AutomationCase
{
    juce::String parameterID;
    std::vector<float> path; // the value at each step, one step per block
};

std::ostream& operator<<(std::ostream& out, const AutomationCase& c)
{
    return out << c.parameterID;
}

/** A path through the range in as many steps, there and back, as a host plays a smooth lane; then
    jumps between the ends and the middle, each held for a few blocks, as a lane drawn in steps. */
std::vector<float> sweep(float from, float to, int steps)
{
    std::vector<float> path;
    for (int k = 0; k <= steps; ++k)
        path.push_back(from + (to - from) * static_cast<float>(k) / static_cast<float>(steps));
    for (int k = steps - 1; k >= 0; --k)
        path.push_back(path[static_cast<size_t>(k)]);
    for (const float value : {to, from, (from + to) * 0.5f, to})
        path.insert(path.end(), 4, value);
    return path;
}

/** Each choice held for a few blocks, up and down through the list. */
std::vector<float> choices(std::vector<int> order)
{
    std::vector<float> path;
    for (const int index : order)
        for (int k = 0; k < 4; ++k)
            path.push_back(static_cast<float>(index));
    return path;
}

/** Renders the sine through a fresh instance whose parameter takes values[k] at the start of the
    k-th block after the warm-up, and returns the largest second difference after the warm-up. */
float largestSecondDifference(const juce::String& parameterID, const std::vector<float>& values)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver driver(processor, kRate, kBlockSize);
    driver.set(parameterID, values.front());

    const int numBlocks = kWarmUpBlocks + static_cast<int>(values.size()) + 4;
    const double phaseStep = 2.0 * juce::MathConstants<double>::pi * kSineHz / kRate;
    float previous[2][2] = {};
    float largest = 0.0f;
    long sampleIndex = 0;
    for (int block = 0; block < numBlocks; ++block)
    {
        const int step = block - kWarmUpBlocks;
        if (step >= 0 && step < static_cast<int>(values.size()))
            driver.set(parameterID, values[static_cast<size_t>(step)]);

        auto& buffer = driver.getBlock();
        for (int i = 0; i < kBlockSize; ++i)
        {
            const auto sample =
                static_cast<float>(kSineLevel * std::sin(phaseStep * static_cast<double>(sampleIndex + i)));
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample(ch, i, sample);
        }
        sampleIndex += kBlockSize;
        const auto& out = driver.process();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
            {
                const float y = out.getSample(ch, i);
                if (block >= kWarmUpBlocks)
                    largest = std::max(largest, std::abs(y - 2.0f * previous[ch][1] + previous[ch][0]));
                previous[ch][0] = previous[ch][1];
                previous[ch][1] = y;
            }
    }
    return largest;
}

class AutomationClickTest : public ::testing::TestWithParam<AutomationCase>
{
};

TEST_P(AutomationClickTest, MovingInBlockStepsAddsNoClick)
{
    const auto& c = GetParam();
    const float moving = largestSecondDifference(c.parameterID, c.path);

    // Still, over a render as long, at up to five of the values the path visits: the ends and
    // values spread between them.
    std::vector<float> visited = c.path;
    std::sort(visited.begin(), visited.end());
    visited.erase(std::unique(visited.begin(), visited.end()), visited.end());
    float still = 0.0f;
    const size_t probes = std::min<size_t>(visited.size(), 5);
    for (size_t k = 0; k < probes; ++k)
    {
        const auto value = visited[k * (visited.size() - 1) / std::max<size_t>(1, probes - 1)];
        still =
            std::max(still, largestSecondDifference(c.parameterID, std::vector<float>(c.path.size(), value)));
    }

    ASSERT_GT(still, 0.0f);
    RecordProperty("ratio", std::to_string(moving / still));
    std::printf("%s: moving %.3g, still %.3g, ratio %.2f\n", c.parameterID.toRawUTF8(), moving, still,
                moving / still);
    EXPECT_LE(moving / still, kMostClickRatio);
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, AutomationClickTest,
                         ::testing::Values(AutomationCase{inputID, sweep(-24.0f, 24.0f, 24)},
                                           AutomationCase{outputID, sweep(-24.0f, 24.0f, 24)},
                                           AutomationCase{mixID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{wetID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{wavesDepthID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{wavesSpreadID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{wavesRateID, sweep(0.1f, 10.0f, 24)},
                                           AutomationCase{wavesModeID, choices({0, 1, 2, 3, 2, 1, 0})},
                                           AutomationCase{depthID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{resonanceID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{slopeID, choices({0, 1, 2, 1, 0, 2, 0})},
                                           AutomationCase{lfoShapeID, choices({0, 1, 2, 3, 2, 1, 0})},
                                           AutomationCase{lfoRateID, sweep(0.1f, 10.0f, 24)},
                                           AutomationCase{lfoDepthID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{spaceModeID, choices({0, 2, 5, 3, 1})},
                                           AutomationCase{preDelayID, sweep(0.0f, 250.0f, 24)},
                                           AutomationCase{dampID, sweep(0.0f, 100.0f, 24)},
                                           AutomationCase{toneID, sweep(-100.0f, 100.0f, 24)}),
                         [](const auto& info) { return info.param.parameterID.toStdString(); });
} // namespace
