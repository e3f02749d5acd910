#pragma once

#include "VectorPath.h"

#include <vector>

namespace bench
{
/** The whole plug-in's real-time factors on one vector path, 48 kHz stereo in blocks of 512. */
struct PathFactors
{
    VectorPath::Kind path;
    double defaults, worstCase;
};

/** Prints what each stage of the engine, the engine and the whole plug-in cost in nanoseconds per
    stereo sample frame at 48 kHz in blocks of 512, for the default and the most expensive settings,
    with one column per vector path, all paths timed in interleaved rounds. Returns the whole
    plug-in's factors per path. */
std::vector<PathFactors> printStageCosts(const std::vector<VectorPath::Kind>& paths);
} // namespace bench
