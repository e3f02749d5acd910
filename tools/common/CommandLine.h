#pragma once

#include <juce_core/juce_core.h>

/** The arguments a command-line tool was started with. */
namespace CommandLine
{
/** The arguments after the program's name. On Linux they arrive as UTF-8; on Windows `argv` holds
    them in the system's ANSI code page, which cannot spell every file name, so they are read again
    from the wide command line. */
juce::StringArray arguments(int argc, char* argv[]);
} // namespace CommandLine
