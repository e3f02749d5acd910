#pragma once

#include <cstring>

/**
    A stereo pair of doubles in one vector register, for the double-precision stages that run the
    left and right channels through the same filters.

    The operators of a vector act lane by lane with the scalar operation's rounding (our sources are
    compiled without contracting a multiply and an add), so code written on a Vector gives each
    channel exactly what the same code on plain doubles gives.
*/
struct ChannelPair
{
    using Vector = double __attribute__((vector_size(2 * sizeof(double))));

    /** The pair stored at `values` ([0] left, [1] right). */
    static Vector load(const double* values) noexcept
    {
        Vector pair;
        std::memcpy(&pair, values, sizeof pair);
        return pair;
    }

    /** Stores the pair at `values` ([0] left, [1] right). */
    static void store(double* values, Vector pair) noexcept { std::memcpy(values, &pair, sizeof pair); }
};
