#include "windows/GlibcTanhf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

// The Windows build links this tanh in place of its C library's, so that the waves' feedback gives
// the Linux build's samples: it must be the Linux C library's, bit for bit. Every 61st float covers
// every exponent and sign, the overflow, underflow and NaN branches among them; all 2^32 were compared
// once when it was written.
TEST(GlibcTanhf, GivesTheLinuxCLibrarysTanhOnEvery61stFloat)
{
    constexpr std::uint64_t kStride = 61;
    std::uint64_t differing = 0;
    for (std::uint64_t word = 0; word <= 0xffffffffull; word += kStride)
    {
        const auto bits = static_cast<std::uint32_t>(word);
        float x;
        std::memcpy(&x, &bits, sizeof x);
        const float expected = std::tanh(x), actual = GlibcTanhf::tanhf(x);
        if (std::isnan(expected) ? !std::isnan(actual)
                                 : std::memcmp(&expected, &actual, sizeof expected) != 0)
            ++differing;
    }
    EXPECT_EQ(differing, 0u);
}
