#include "VectorPath.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{
#if defined(__x86_64__) || defined(__i386__)
// Asked with CPUID directly rather than through GCC's __builtin_cpu_supports, whose support code
// runs a dozen CPUID instructions when the library is loaded, before any host has asked for an
// instance; CPUID is slow in a virtual machine, and this question waits for the first engine.
constexpr unsigned kOsSavesRegistersBit = 1u << 27; // leaf 1, ECX: the OS saves extended state
constexpr unsigned kAvxBit = 1u << 28;              // leaf 1, ECX
constexpr unsigned kAvx2Bit = 1u << 5;              // leaf 7, EBX
constexpr unsigned kAvx512fBit = 1u << 16;          // leaf 7, EBX
// XCR0: the register state the operating system saves on a context switch.
constexpr unsigned long long kSseAndAvxState = 0x6;
constexpr unsigned long long kAvx512State = 0xe6; // SSE, AVX, the opmasks and all 32 wide registers

unsigned long long savedRegisterState() noexcept
{
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

bool has(unsigned long long state, unsigned long long wanted) noexcept
{
    return (state & wanted) == wanted;
}
#endif

/** The widest path the processor and the operating system support. */
VectorPath::Kind detectWidest() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & kOsSavesRegistersBit) == 0 ||
        (ecx & kAvxBit) == 0)
        return VectorPath::Kind::baseline;
    const auto state = savedRegisterState();
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || !has(state, kSseAndAvxState))
        return VectorPath::Kind::baseline;
    if ((ebx & kAvx512fBit) != 0 && has(state, kAvx512State))
        return VectorPath::Kind::avx512;
    if ((ebx & kAvx2Bit) != 0)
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
