/*
 * Collects the program's arguments as Unicode strings, from the wide command line on Windows and
 * from `argv` elsewhere.
 */
#include "CommandLine.h"

#if JUCE_WINDOWS
#ifndef NOMINMAX // MinGW's C++ headers define it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#endif

juce::StringArray CommandLine::arguments([[maybe_unused]] int argc, [[maybe_unused]] char* argv[])
{
    juce::StringArray args;
#if JUCE_WINDOWS
    int count = 0;
    if (auto** wide = CommandLineToArgvW(GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add(juce::String(wide[i]));
        // The returned array is a single allocation that the caller must release, after the
        // strings have been copied.
        LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
#endif
    return args;
}
