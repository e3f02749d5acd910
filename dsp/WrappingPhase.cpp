#include "WrappingPhase.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr int kMantissaBits = 24;
} // namespace

int WrappingPhase::skip(float& phase, float increment, int numSteps) noexcept
{
    int wraps = 0;
    while (numSteps > 0)
    {
        float advanced = phase;
        const int onGrid = stepsOnTheSameGrid(phase, increment, numSteps, advanced);
        phase = advanced;
        numSteps -= onGrid;
        // Across a power of two the spacing of the floats changes, and at 1 the phase wraps: those
        // steps are taken one by one.
        if (numSteps > 0)
        {
            wraps += step(phase, increment) ? 1 : 0;
            --numSteps;
        }
    }
    return wraps;
}

int WrappingPhase::stepsOnTheSameGrid(float phase, float increment, int numSteps, float& advanced) noexcept
{
    // Within [2^(e-1), 2^e) the floats lie on a grid of spacing u = 2^(e-24). A phase on it plus an
    // increment rounds to the phase plus the increment rounded to the grid, the same step every time,
    // as long as the sum stays half a spacing below the top of the range; only a tie would round
    // either way, by the phase's last bit, and is left to single steps.
    if (!(phase > 0.0f && phase < 1.0f && increment > 0.0f && increment < 1.0f))
        return 0;
    int exponent = 0;
    std::frexp(phase, &exponent);
    const double spacing = std::ldexp(1.0, exponent - kMantissaBits);
    const double units = static_cast<double>(increment) / spacing;
    const double stepUnits = std::nearbyint(units);
    if (std::abs(units - stepUnits) == 0.5)
        return 0;
    if (stepUnits == 0.0)
        return numSteps; // below half a spacing: every step rounds back to the phase

    const auto phaseUnits = static_cast<std::int64_t>(static_cast<double>(phase) / spacing);
    const std::int64_t topUnits = std::int64_t{1} << kMantissaBits;
    const std::int64_t fitting = (topUnits - 1 - phaseUnits) / static_cast<std::int64_t>(stepUnits);
    const int steps = fitting < numSteps ? static_cast<int>(fitting) : numSteps;
    advanced = static_cast<float>((static_cast<double>(phaseUnits) + steps * stepUnits) * spacing);
    return steps;
}
