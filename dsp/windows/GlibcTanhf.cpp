// The float tanh of Debian 12's C library (glibc 2.36, sysdeps/ieee754/flt-32/s_tanhf.c and
// s_expm1f.c), for the Windows build, whose C library rounds tanh differently in the last place for
// about one argument in twelve. The waves' resonator feeds tanh back into itself: at full feedback a
// last-place difference grows into -97 dB over ten seconds, so the Windows build calls this one
// instead (GlibcTanhf::tanhAsOnLinux) and sounds the same as the Linux build. Plain C arithmetic in float, as
// glibc compiles it: no fused multiply-add (the build keeps -ffp-contract=off) and no variant chosen by
// processor.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================

#include "GlibcTanhf.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
std::int32_t wordOf(float x)
{
    std::int32_t word;
    std::memcpy(&word, &x, sizeof word);
    return word;
}

float floatOf(std::int32_t word)
{
    float x;
    std::memcpy(&x, &word, sizeof x);
    return x;
}

/** 2^k times y, by the exponent field, as glibc does it for the results of expm1f. */
float scaledByPowerOfTwo(float y, std::int32_t k)
{
    // In unsigned arithmetic: a negative k shifted left is undefined for a signed int, and the
    // bits come out as glibc's two's-complement sum.
    const auto word = static_cast<std::uint32_t>(wordOf(y)) + (static_cast<std::uint32_t>(k) << 23);
    return floatOf(static_cast<std::int32_t>(word));
}

constexpr float kHuge = 1.0e+30f, kTiny = 1.0e-30f;
constexpr float kOverflowThreshold = 8.8721679688e+01f;
constexpr float kLn2Hi = 6.9313812256e-01f, kLn2Lo = 9.0580006145e-06f, kInvLn2 = 1.4426950216e+00f;
constexpr float kQ1 = -3.3333335072e-02f, kQ2 = 1.5873016091e-03f, kQ3 = -7.9365076090e-05f,
                kQ4 = 4.0082177293e-06f, kQ5 = -2.0109921195e-07f;

float exponentMinusOne(float x)
{
    const auto signBit = static_cast<std::uint32_t>(wordOf(x)) & 0x80000000u;
    const auto hx = static_cast<std::uint32_t>(wordOf(x)) & 0x7fffffffu;

    if (hx >= 0x4195b844u) // |x| >= 27 ln 2
    {
        if (hx >= 0x42b17218u)
        {
            if (hx > 0x7f800000u)
                return x + x; // NaN
            if (hx == 0x7f800000u)
                return signBit == 0 ? x : -1.0f;
            if (x > kOverflowThreshold)
                return kHuge * kHuge;
        }
        if (signBit != 0)
            return kTiny - 1.0f;
    }

    float c = 0.0f;
    std::int32_t k = 0;
    if (hx > 0x3eb17218u) // |x| > ln 2 / 2: reduce the argument
    {
        float hi, lo;
        if (hx < 0x3F851592u) // and |x| < 1.5 ln 2
        {
            hi = signBit == 0 ? x - kLn2Hi : x + kLn2Hi;
            lo = signBit == 0 ? kLn2Lo : -kLn2Lo;
            k = signBit == 0 ? 1 : -1;
        }
        else
        {
            k = static_cast<std::int32_t>(kInvLn2 * x + (signBit == 0 ? 0.5f : -0.5f));
            const auto t = static_cast<float>(k);
            hi = x - t * kLn2Hi;
            lo = t * kLn2Lo;
        }
        x = hi - lo;
        c = (hi - x) - lo;
    }
    else if (hx < 0x33000000u) // |x| < 2^-25
    {
        const float t = kHuge + x;
        return x - (t - (kHuge + x));
    }

    const float hfx = 0.5f * x;
    const float hxs = x * hfx;
    const float r1 = 1.0f + hxs * (kQ1 + hxs * (kQ2 + hxs * (kQ3 + hxs * (kQ4 + hxs * kQ5))));
    float t = 3.0f - r1 * hfx;
    float e = hxs * ((r1 - t) / (6.0f - x * t));
    if (k == 0)
        return x - (x * e - hxs);

    e = (x * (e - c) - c);
    e -= hxs;
    if (k == -1)
        return 0.5f * (x - e) - 0.5f;
    if (k == 1)
        return x < -0.25f ? -2.0f * (e - (x + 0.5f)) : 1.0f + 2.0f * (x - e);
    if (k <= -2 || k > 56)
        return scaledByPowerOfTwo(1.0f - (e - x), k) - 1.0f;
    if (k < 23)
    {
        t = floatOf(0x3f800000 - (0x1000000 >> k)); // 1 - 2^-k
        return scaledByPowerOfTwo(t - (e - x), k);
    }
    t = floatOf((0x7f - k) << 23); // 2^-k
    float y = x - (e + t);
    y += 1.0f;
    return scaledByPowerOfTwo(y, k);
}
} // namespace

float GlibcTanhf::tanhf(float x)
{
    const std::int32_t jx = wordOf(x);
    const std::int32_t ix = jx & 0x7fffffff;

    if (ix >= 0x7f800000) // infinite or NaN
        return jx >= 0 ? 1.0f / x + 1.0f : 1.0f / x - 1.0f;

    float z;
    if (ix < 0x41b00000) // |x| < 22
    {
        if (ix == 0)
            return x;
        if (ix < 0x24000000) // |x| < 2^-55
            return x * (1.0f + x);
        if (ix >= 0x3f800000) // |x| >= 1
            z = 1.0f - 2.0f / (exponentMinusOne(2.0f * std::fabs(x)) + 2.0f);
        else
        {
            const float t = exponentMinusOne(-2.0f * std::fabs(x));
            z = -t / (t + 2.0f);
        }
    }
    else
        z = 1.0f - kTiny;
    return jx >= 0 ? z : -z;
}
