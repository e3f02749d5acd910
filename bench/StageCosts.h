#pragma once

namespace bench
{
/** Prints what each stage of the engine, the engine and the whole plug-in cost in nanoseconds per
    stereo sample frame at 48 kHz in blocks of 512, for the default and the most expensive settings. */
void printStageCosts();
} // namespace bench
