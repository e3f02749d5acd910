#pragma once

#include "VectorPath.h"

/**
    The tangent of the depth filter's swept cutoff, which the engine needs every sample, for a whole
    run of values at once, so that a vector path computes several side by side (the library's tan
    takes one double at a time).

    It works in double precision with Taylor polynomials whose truncation error lies far below a
    float's rounding, and rounds once to float at the end: the correctly rounded float in all but a
    vanishing share of cases, and so the same float as the library's double tangent rounded to float.
    Every path gives the same bits, since each lane runs the same plain additions, multiplications
    and divisions in the same order.
*/
class FastMath
{
public:
    /** out[i] = tan(x[i]) rounded to float, for x in 0..pi/2 (exclusive), where prewarped filter
        cutoffs lie. */
    static void tan(const double* x, float* out, int count, VectorPath::Kind path) noexcept;

    /** The scalar form, for a single value. */
    static float tan(double x) noexcept;
};
