/*
 * Turns the arguments of ondrel-render into a RenderOptions and supplies the help text. parse
 * walks the arguments once from left to right, passes setup options on to SetupOptions, and
 * collects whatever is not an option as a positional path. Only after the walk does it decide
 * whether INPUT and OUTPUT are required, since that depends on the options seen. The first error
 * ends the parse and leaves the fields set so far as they are.
 */
#include "RenderOptions.h"

#include <cmath>

namespace
{
/** The field a file option of the render's own fills, or nullptr for other arguments. */
juce::String* outputFileField(const juce::String& arg, RenderOptions& options)
{
    if (arg == "--save-preset")
        return &options.savePresetPath;
    if (arg == "--state-out")
        return &options.stateOutPath;
    return nullptr;
}
} // namespace

const char* RenderOptions::usage()
{
    // Static because the returned pointer refers to the string's own storage, which has to outlive
    // the call.
    static const auto text =
        juce::String(
            "usage: ondrel-render [options] INPUT OUTPUT.wav\n"
            "       ondrel-render [--state-in FILE] [--preset NAME|NUMBER | --preset-file FILE]\n"
            "                     [--set ID=VALUE ...] --save-preset FILE | --state-out FILE\n"
            "Renders an audio file (WAV, AIFF or FLAC, mono or stereo) through the plug-in and writes\n"
            "32-bit float WAV at the input's rate and channel count.\n"
            "\n"
            "options:\n") +
        SetupOptions::usage() +
        "  --save-preset FILE  write the resulting settings as a user preset (.ondl is added or\n"
        "                   replaces the extension); INPUT and OUTPUT may then be left out\n"
        "  --state-out FILE  write the host state blob after the render, for a DAW to load; INPUT\n"
        "                   and OUTPUT may then be left out\n"
        "  --block N        block size handed to the plug-in (default 512)\n"
        "  --tail SECONDS   silence appended so reverb tails ring out (default 0)\n"
        "  --list-params    list the parameters: ID, name, range, default and current value\n"
        "  --list-presets   list the factory presets\n"
        "  --help           show this text\n"
        "  --version        show the version\n";
    return text.toRawUTF8();
}

juce::Result RenderOptions::parse(const juce::StringArray& args, RenderOptions& options)
{
    // Paths may stand before, between or after the options. A lone "-" also lands here, as the
    // unknown-option test asks for more than one character.
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto* fileField = outputFileField(arg, options);
        const auto needsValue = arg == "--block" || arg == "--tail" || fileField != nullptr;
        // Guards each args[++i] below: with three arguments and "--block" last, i + 1 is 3 and the
        // parse fails here. Setup options are not covered by this test.
        if (needsValue && i + 1 >= args.size())
            return juce::Result::fail(arg + " needs a value");

        double number = 0.0;
        if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else if (arg == "--version")
            options.showVersion = true;
        else if (arg == "--list-params")
            options.listParameters = true;
        else if (arg == "--list-presets")
            options.listPresets = true;
        else if (SetupOptions::isSetupOption(arg))
        {
            if (auto result = options.setup.parse(args, i); result.failed())
                return result;
        }
        else if (fileField != nullptr)
        {
            *fileField = args[++i];
            // main takes an empty path to mean that the option was not given, so a blank value is
            // refused here. The trim serves the test only; the path is stored as typed.
            if (fileField->trim().isEmpty())
                return juce::Result::fail(arg + " needs a non-empty value");
        }
        else if (arg == "--block")
        {
            // The floor comparison rejects fractions such as 512.5, and the upper limit, 1 << 20 =
            // 1048576, keeps the cast to int in range.
            if (!SetupOptions::parseNumber(args[++i], number) || number < 1.0 || number > (1 << 20) ||
                number != std::floor(number))
                return juce::Result::fail("--block needs a whole number of samples from 1 to 1048576");
            options.blockSize = static_cast<int>(number);
        }
        else if (arg == "--tail")
        {
            if (!SetupOptions::parseNumber(args[++i], number) || number < 0.0 || number > 3600.0)
                return juce::Result::fail("--tail needs a number of seconds from 0 to 3600");
            options.tailSeconds = number;
        }
        else if (arg.startsWith("-") && arg.length() > 1)
            return juce::Result::fail("unknown option " + arg);
        else
            positional.add(arg);
    }

    // Runs before the return for information requests, so a failed check is reported even when
    // --help is given.
    if (auto result = options.setup.check(); result.failed())
        return result;
    if (!options.wantsRender())
        return juce::Result::ok();
    // Leaves inputPath empty, which tells main to skip the render. A single path alongside
    // --save-preset does not pass here and fails the count of two below.
    if (positional.isEmpty() && (options.savePresetPath.isNotEmpty() || options.stateOutPath.isNotEmpty()))
        return juce::Result::ok();
    if (positional.size() != 2)
        return juce::Result::fail("expected INPUT and OUTPUT.wav (see --help)");

    options.inputPath = positional[0];
    options.outputPath = positional[1];
    return juce::Result::ok();
}
