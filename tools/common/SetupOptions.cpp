/*
 * Turns command-line words into the fields of SetupOptions without touching the plug-in. A tool's
 * argument loop asks isSetupOption() first, lets parse() consume the option and its value, and
 * calls check() once all are read. Repeating a text option replaces its value, whereas each --set
 * adds an entry to the list.
 */
#include "SetupOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
juce::Result parseSetting(const juce::String& text, SetupOptions::ParameterSetting& setting)
{
    // Only the first "=" splits, so "a=b=1" gives the ID "a" and the value "b=1", which then fails
    // as a number.
    const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf("=", false, false);
    double value = 0.0;
    if (!text.contains("=") || id.isEmpty())
        return juce::Result::fail("--set expects ID=VALUE, got \"" + text + "\"");
    if (!SetupOptions::parseNumber(valueText, value))
        return juce::Result::fail("value of " + id + " is not a number: \"" + valueText + "\"");
    setting = {id, static_cast<float>(value)};
    return juce::Result::ok();
}

// Gives the member that a text option fills, or null, which parse() takes to mean --set.
juce::String* textField(const juce::String& arg, SetupOptions& options)
{
    if (arg == "--preset")
        return &options.presetName;
    if (arg == "--preset-file")
        return &options.presetFile;
    if (arg == "--state-in")
        return &options.stateInPath;
    return nullptr;
}
} // namespace

bool SetupOptions::isSetupOption(const juce::String& arg)
{
    // Keep in step with textField(): parse() treats an option that has no text field as --set, so
    // this test has to come before it.
    return arg == "--set" || arg == "--preset" || arg == "--preset-file" || arg == "--state-in";
}

juce::Result SetupOptions::parse(const juce::StringArray& args, int& index)
{
    const auto& arg = args[index];
    // Checked before `index` moves, so a missing value leaves it on the option.
    if (index + 1 >= args.size())
        return juce::Result::fail(arg + " needs a value");

    if (auto* field = textField(arg, *this))
    {
        *field = args[++index];
        // Only the test trims; the stored value keeps its surrounding spaces.
        if (field->trim().isEmpty())
            return juce::Result::fail(arg + " needs a non-empty value");
        return juce::Result::ok();
    }

    ParameterSetting setting;
    // On success `index` rests on the value, so the caller's own loop increment moves on to the
    // next option.
    if (auto result = parseSetting(args[++index], setting); result.failed())
        return result;
    settings.push_back(setting);
    return juce::Result::ok();
}

juce::Result SetupOptions::check() const
{
    if (presetName.isNotEmpty() && presetFile.isNotEmpty())
        return juce::Result::fail("--preset and --preset-file cannot be combined");
    return juce::Result::ok();
}

bool SetupOptions::parseNumber(const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    char* end = nullptr;
    // strtod reports overflow through errno but does not clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    result = std::strtod(trimmed.toRawUTF8(), &end);
    // Three ways to fail: "1e999" sets errno, "12x" leaves `end` on the x, and "nan" parses but is
    // not finite.
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(result);
}

const char* SetupOptions::usage()
{
    return "  --state-in FILE  start from a host state blob as a DAW stores it (parameters and MIDI\n"
           "                   mappings); a blob the plug-in refuses is reported as a warning and\n"
           "                   the tool goes on with the current settings\n"
           "  --preset NAME|NUMBER  start from a factory preset, by name (\"Riptide\", any letter case)\n"
           "                   or by its number 1..250\n"
           "  --preset-file FILE  start from a user preset file (.ondl)\n"
           "  --set ID=VALUE   set a parameter, in its own units (dB, Hz, ms, %, choice index, 0/1);\n"
           "                   repeatable, applied after the preset\n";
}
