#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
/** Parses the whole text as a finite number; trailing characters make it fail. */
bool parseNumber(const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    char* end = nullptr;
    errno = 0;
    result = std::strtod(trimmed.toRawUTF8(), &end);
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(result);
}

/** The field a preset or state option fills, or nullptr for other arguments. */
juce::String* textOptionField(const juce::String& arg, RenderOptions& options)
{
    if (arg == "--preset")
        return &options.presetName;
    if (arg == "--preset-file")
        return &options.presetFile;
    if (arg == "--save-preset")
        return &options.savePresetPath;
    if (arg == "--state-in")
        return &options.stateInPath;
    if (arg == "--state-out")
        return &options.stateOutPath;
    return nullptr;
}

juce::Result parseSetting(const juce::String& text, RenderOptions::ParameterSetting& setting)
{
    const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf("=", false, false);
    double value = 0.0;
    if (!text.contains("=") || id.isEmpty())
        return juce::Result::fail("--set expects ID=VALUE, got \"" + text + "\"");
    if (!parseNumber(valueText, value))
        return juce::Result::fail("value of " + id + " is not a number: \"" + valueText + "\"");
    setting = {id, static_cast<float>(value)};
    return juce::Result::ok();
}
} // namespace

const char* RenderOptions::usage()
{
    return "usage: ondrel-render [options] INPUT OUTPUT.wav\n"
           "       ondrel-render [--state-in FILE] [--preset NAME|NUMBER | --preset-file FILE]\n"
           "                     [--set ID=VALUE ...] --save-preset FILE | --state-out FILE\n"
           "Renders an audio file (WAV, AIFF or FLAC, mono or stereo) through the plug-in and writes\n"
           "32-bit float WAV at the input's rate and channel count.\n"
           "\n"
           "options:\n"
           "  --state-in FILE  start from a host state blob as a DAW stores it (parameters and MIDI\n"
           "                   mappings); a blob the plug-in refuses is reported as a warning and\n"
           "                   the render goes on with the current settings\n"
           "  --preset NAME|NUMBER  start from a factory preset, by name (\"Riptide\", any letter case)\n"
           "                   or by its number 1..250\n"
           "  --preset-file FILE  start from a user preset file (.ondl)\n"
           "  --set ID=VALUE   set a parameter, in its own units (dB, Hz, ms, %, choice index, 0/1);\n"
           "                   repeatable, applied after the preset\n"
           "  --save-preset FILE  write the resulting settings as a user preset (.ondl is added or\n"
           "                   replaces the extension); INPUT and OUTPUT may then be left out\n"
           "  --state-out FILE  write the host state blob after the render, for a DAW to load; INPUT\n"
           "                   and OUTPUT may then be left out\n"
           "  --block N        block size handed to the plug-in (default 512)\n"
           "  --tail SECONDS   silence appended so reverb tails ring out (default 0)\n"
           "  --list-params    list the parameters: ID, name, range, default and current value\n"
           "  --list-presets   list the factory presets\n"
           "  --help           show this text\n";
}

juce::Result RenderOptions::parse(const juce::StringArray& args, RenderOptions& options)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto* textField = textOptionField(arg, options);
        const auto needsValue = arg == "--set" || arg == "--block" || arg == "--tail" || textField != nullptr;
        if (needsValue && i + 1 >= args.size())
            return juce::Result::fail(arg + " needs a value");

        double number = 0.0;
        if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else if (arg == "--list-params")
            options.listParameters = true;
        else if (arg == "--list-presets")
            options.listPresets = true;
        else if (textField != nullptr)
        {
            *textField = args[++i];
            if (textField->trim().isEmpty())
                return juce::Result::fail(arg + " needs a non-empty value");
        }
        else if (arg == "--set")
        {
            RenderOptions::ParameterSetting setting;
            if (auto result = parseSetting(args[++i], setting); result.failed())
                return result;
            options.settings.push_back(setting);
        }
        else if (arg == "--block")
        {
            if (!parseNumber(args[++i], number) || number < 1.0 || number > (1 << 20) ||
                number != std::floor(number))
                return juce::Result::fail("--block needs a whole number of samples from 1 to 1048576");
            options.blockSize = static_cast<int>(number);
        }
        else if (arg == "--tail")
        {
            if (!parseNumber(args[++i], number) || number < 0.0 || number > 3600.0)
                return juce::Result::fail("--tail needs a number of seconds from 0 to 3600");
            options.tailSeconds = number;
        }
        else if (arg.startsWith("-") && arg.length() > 1)
            return juce::Result::fail("unknown option " + arg);
        else
            positional.add(arg);
    }

    if (options.presetName.isNotEmpty() && options.presetFile.isNotEmpty())
        return juce::Result::fail("--preset and --preset-file cannot be combined");
    if (!options.wantsRender())
        return juce::Result::ok();
    if (positional.isEmpty() && (options.savePresetPath.isNotEmpty() || options.stateOutPath.isNotEmpty()))
        return juce::Result::ok();
    if (positional.size() != 2)
        return juce::Result::fail("expected INPUT and OUTPUT.wav (see --help)");

    options.inputPath = positional[0];
    options.outputPath = positional[1];
    return juce::Result::ok();
}
