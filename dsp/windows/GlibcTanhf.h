#pragma once

#include <cmath>

/** The float tanh of Debian 12's C library, bit for bit, on any system (see the source). */
namespace GlibcTanhf
{
float tanhf(float x);

/** tanh as the Linux build computes it: with the C library there, with the copy elsewhere. */
inline float tanhAsOnLinux(float x)
{
#ifdef _WIN32
    return tanhf(x);
#else
    return std::tanh(x);
#endif
}
} // namespace GlibcTanhf
