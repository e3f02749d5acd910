#include "SleepGate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

bool SleepGate::isBelowFloor(const float* const* channels, int numChannels, int numSamples) noexcept
{
    // Compared as bits: without its sign, a float's bit pattern orders as its magnitude does. A
    // magnitude at or above the floor turns floor - 1 - magnitude negative, and an or of those
    // differences keeps the sign of any of them: three integer operations per sample, which
    // vectorise on any x86-64, where a maximum would not. Loud input usually shows in the first
    // chunk, so a running engine pays for little more than that.
    constexpr int kChunk = 64;
    constexpr std::uint32_t kSign = 0x80000000u;
    std::uint32_t floorBits;
    std::memcpy(&floorBits, &kFloor, sizeof floorBits);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int start = 0; start < numSamples; start += kChunk)
        {
            const float* const samples = channels[ch] + start;
            const int count = std::min(kChunk, numSamples - start);
            std::uint32_t signs = 0;
            for (int i = 0; i < count; ++i)
            {
                std::uint32_t bits;
                std::memcpy(&bits, samples + i, sizeof bits);
                signs |= floorBits - 1u - (bits & 0x7fffffffu);
            }
            if ((signs & kSign) != 0)
                return false;
        }
    return true;
}

void SleepGate::prepare(int longestMemorySamples) noexcept
{
    memorySamples = std::max(0, longestMemorySamples);
    wake();
}

void SleepGate::wake() noexcept
{
    asleep = false;
    quietSamples = 0;
}

bool SleepGate::countQuietPart(bool quiet, int numSamples) noexcept
{
    if (!quiet)
    {
        quietSamples = 0;
        return false;
    }
    // Held just past the memory, so that no silence is long enough to overflow the count.
    quietSamples = std::min(quietSamples + numSamples, memorySamples + 1);
    return quietSamples > memorySamples;
}
