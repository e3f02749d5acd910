#pragma once

#include <vector>

// The x86 kernels are compiled for their instruction set function by function, so the rest of the
// plug-in still runs on any x86-64; other architectures build the baseline alone.
#if defined(__x86_64__) || defined(__i386__)
#define ONDREL_X86_KERNELS 1
#define ONDREL_TARGET_AVX2 __attribute__((target("avx2")))
#define ONDREL_TARGET_AVX512 __attribute__((target("avx512f")))
#else
#define ONDREL_X86_KERNELS 0
#endif

/**
    The instruction set the engine's vector kernels run on: one choice for the whole process, made
    once at start-up from what the processor supports and which of those paths measured fastest.

    Every path gives the same samples as the portable baseline, bit for bit: a kernel only runs
    independent values side by side, each lane doing the operations of the scalar code in the same
    order, and our sources are compiled without contracting a multiply and an add into one rounding.
    Stages read active() once per block and pick their kernels with it; a stage that has no kernel
    for a path runs the best one it has below it.
*/
class VectorPath
{
public:
    enum class Kind
    {
        baseline, ///< plain C++, the reference on every architecture
        avx2,     ///< x86-64 with AVX2: four doubles or eight floats per register
        avx512    ///< x86-64 with AVX-512F: eight doubles or sixteen floats per register
    };

    /** The path the engine runs now: best() unless force() chose another. */
    static Kind active() noexcept;

    /** The path that runs the whole plug-in fastest on this processor, by measurement: AVX2 wherever
        the processor has it, even where it also has AVX-512, else the baseline. */
    static Kind best() noexcept;

    /** The widest path this processor and this build support. */
    static Kind widest() noexcept;

    /** True when this processor and this build can run the path. */
    static bool isSupported(Kind kind) noexcept;

    /** Every path this processor can run, from the baseline up. */
    static std::vector<Kind> supportedPaths();

    /** Makes the engine run the given path from the next block on, for tests and benchmarks that
        compare the paths. Returns false, changing nothing, when the path is not supported. */
    static bool force(Kind kind) noexcept;

    /** A short name for reports: "baseline", "AVX2" or "AVX-512". */
    static const char* name(Kind kind) noexcept;
};
