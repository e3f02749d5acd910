/*
 * Feeds a ramp through FixedDelay and checks that samples return unchanged after the set delay,
 * however the signal is cut into blocks. delayRamp processes in place and returns the result; the
 * delay must be prepared first, and what it holds carries over between blocks.
 */
#include "FixedDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Two channels of a ramp, distinct per channel, passed through the delay in blocks of the given
    lengths, one after the other. */
std::vector<std::vector<float>> delayRamp(FixedDelay& delay, std::initializer_list<int> blockLengths)
{
    int total = 0;
    for (const int length : blockLengths)
        total += length;
    std::vector<std::vector<float>> channels(2, std::vector<float>(static_cast<size_t>(total)));
    for (int i = 0; i < total; ++i)
    {
        // Starting at 1 keeps every input sample apart from the zeros an empty delay puts out.
        channels[0][static_cast<size_t>(i)] = static_cast<float>(i + 1);
        channels[1][static_cast<size_t>(i)] = -static_cast<float>(i + 1);
    }

    int start = 0;
    for (const int length : blockLengths)
    {
        float* block[] = {channels[0].data() + start, channels[1].data() + start};
        delay.process(block, 2, length);
        start += length;
    }
    return channels;
}
} // namespace

TEST(FixedDelay, EverySampleComesOutUnchangedExactlyTheDelayLater)
{
    struct Case
    {
        int delay;
        std::initializer_list<int> blocks;
    };
    // Blocks shorter and longer than the delay, ending on and across the line's end.
    const Case cases[] = {{81, {512, 512}}, {81, {1, 64, 17, 81, 300}}, {5, {3, 3, 3, 3}}, {1, {7, 1, 2}}};
    for (const auto& c : cases)
    {
        FixedDelay delay;
        delay.prepare(2, c.delay);
        const auto output = delayRamp(delay, c.blocks);
        for (size_t i = 0; i < output[0].size(); ++i)
        {
            // With a delay of 81, samples 0 to 80 are zero and sample 81 is 81 + 1 - 81 = 1, the
            // ramp's first value.
            const auto expected =
                static_cast<int>(i) < c.delay ? 0.0f : static_cast<float>(i) + 1.0f - c.delay;
            ASSERT_EQ(output[0][i], expected) << "delay " << c.delay << ", sample " << i;
            ASSERT_EQ(output[1][i], -expected) << "delay " << c.delay << ", sample " << i;
        }
    }
}

TEST(FixedDelay, NoDelayPassesTheBlockAndResetForgetsWhatWasHeld)
{
    FixedDelay none;
    none.prepare(2, 0);
    const auto passed = delayRamp(none, {10});
    EXPECT_EQ(passed[0][9], 10.0f);

    FixedDelay delay;
    delay.prepare(2, 8);
    // Leaves 13 to 20 held. The four samples read after the reset fall within the delay of 8, so
    // without it they would be 13 to 16.
    delayRamp(delay, {20});
    delay.reset();
    const auto afterReset = delayRamp(delay, {4});
    for (const auto sample : afterReset[0])
        EXPECT_EQ(sample, 0.0f);
}
