#include "VectorPath.h"

#include <atomic>

namespace
{
/** The widest path the processor and the operating system support. */
VectorPath::Kind detectWidest() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // GCC's checks include the operating system's support for saving the wider registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return VectorPath::Kind::avx512;
    if (__builtin_cpu_supports("avx2"))
        return VectorPath::Kind::avx2;
#endif
    return VectorPath::Kind::baseline;
}

// Function-local, so that the choice exists before any other static object's constructor asks for it.
std::atomic<VectorPath::Kind>& activePath() noexcept
{
    static std::atomic<VectorPath::Kind> path{VectorPath::best()};
    return path;
}
} // namespace

VectorPath::Kind VectorPath::active() noexcept
{
    return activePath().load(std::memory_order_relaxed);
}

VectorPath::Kind VectorPath::widest() noexcept
{
    static const Kind detected = detectWidest();
    return detected;
}

VectorPath::Kind VectorPath::best() noexcept
{
    // AVX-512 ran the whole plug-in more slowly than AVX2 wherever it was measured: 7 to 15 % on
    // the Xeons of our build machines, whose cores lower their clock for the wide registers, and
    // within the noise on an AMD EPYC. Its kernels stay for the tests that compare the paths.
    return isSupported(Kind::avx2) ? Kind::avx2 : Kind::baseline;
}

bool VectorPath::isSupported(Kind kind) noexcept
{
    return static_cast<int>(kind) <= static_cast<int>(widest());
}

std::vector<VectorPath::Kind> VectorPath::supportedPaths()
{
    std::vector<Kind> paths;
    for (const auto kind : {Kind::baseline, Kind::avx2, Kind::avx512})
        if (isSupported(kind))
            paths.push_back(kind);
    return paths;
}

bool VectorPath::force(Kind kind) noexcept
{
    if (!isSupported(kind))
        return false;
    activePath().store(kind, std::memory_order_relaxed);
    return true;
}

const char* VectorPath::name(Kind kind) noexcept
{
    switch (kind)
    {
    case Kind::avx2:
        return "AVX2";
    case Kind::avx512:
        return "AVX-512";
    case Kind::baseline:
    default:
        return "baseline";
    }
}
