/*
 * Turns the arguments of ondrel-snapshot into a SnapshotOptions and builds its help text. One pass
 * over the list hands the shared options to SetupOptions and the tool's own values to small number
 * readers, which write their target only once the text has passed. The first failure ends the
 * pass. What depends on the whole line, the shared options' check and the single output name, is
 * judged after it.
 */
#include "SnapshotOptions.h"

#include <cmath>

namespace
{
// Fails for text that is no number, for a fraction and for a width outside the limits, which are
// themselves allowed: 768 and 1920 pass, 767 and 1000.5 do not.
juce::Result parseWidth(const juce::String& text, int& width)
{
    double number = 0.0;
    if (!SetupOptions::parseNumber(text, number) || number != std::floor(number) ||
        number < SnapshotOptions::minimumWidth || number > SnapshotOptions::maximumWidth)
        return juce::Result::fail("--width needs a whole number of pixels from " +
                                  juce::String(SnapshotOptions::minimumWidth) + " to " +
                                  juce::String(SnapshotOptions::maximumWidth));
    // The range check has already run, so the value fits an int and the cast drops no fraction.
    width = static_cast<int>(number);
    return juce::Result::ok();
}

/** Reads a number from `low` to `high` into `value`, or fails with `failure`. */
juce::Result parseInRange(const juce::String& text, double low, double high, const juce::String& failure,
                          float& value)
{
    // Read into a local first, so `value` keeps its default when the text is refused.
    double number = 0.0;
    if (!SetupOptions::parseNumber(text, number) || number < low || number > high)
        return juce::Result::fail(failure);
    value = static_cast<float>(number);
    return juce::Result::ok();
}

juce::Result parseGlow(const juce::String& text, float& level)
{
    return parseInRange(text, 0.0, 1.0, "--glow needs a level from 0 to 1", level);
}

// The message is put together from the same constants as the check, so the two stay in step when a
// limit changes.
juce::Result parseScale(const juce::String& text, float& scale)
{
    return parseInRange(text, SnapshotOptions::minimumScale, SnapshotOptions::maximumScale,
                        "--scale needs a factor from " + juce::String(SnapshotOptions::minimumScale) +
                            " to " + juce::String(SnapshotOptions::maximumScale),
                        scale);
}

// 0 is refused although it is the field's default: having no overlay is expressed by leaving the
// option out.
juce::Result parseLearnState(const juce::String& text, int& state)
{
    double number = 0.0;
    if (!SetupOptions::parseNumber(text, number) || number != std::floor(number) || number < 1.0 ||
        number > 3.0)
        return juce::Result::fail("--learn needs a learn state: 1, 2 or 3");
    state = static_cast<int>(number);
    return juce::Result::ok();
}
} // namespace

const char* SnapshotOptions::usage()
{
    // Static because the caller gets a pointer into this string's own storage; a local string
    // would be gone on return. It is built once, on the first call.
    static const auto text =
        juce::String("usage: ondrel-snapshot [options] OUTPUT.png\n"
                     "Paints the plug-in's window, without a display, into a PNG file.\n"
                     "\n"
                     "options:\n") +
        SetupOptions::usage() +
        "  --width N        window width in pixels, 768 to 1920; the height follows at 16:9 as when\n"
        "                   the window is resized (default: the size it opens at, 1152 x 647)\n"
        "  --scale FACTOR   physical pixels per window pixel, 1 to 4, as on a HiDPI screen: 2 paints\n"
        "                   the window as it opens into 2304 x 1294 pixels (default 1)\n"
        "  --glow LEVEL     opacity of the glow that follows the output level, 0 to 1 (default 0,\n"
        "                   as in silence)\n"
        "  --learn STATE    show the MIDI learn overlay: 1 waiting for a controller, 2 waiting for a\n"
        "                   click on a control (CC 74 on channel 1 moved), 3 CC 74 mapped to Depth\n"
        "  --switch-ab      press the A/B switch once, after the settings above: B plays (the sound\n"
        "                   the instance started with) and the undo arrow is lit\n"
        "  --browser [QUERY] open the preset browser, with QUERY typed into its search field; the\n"
        "                   next argument is the query unless it is an option or ends in .png\n"
        "  --help           show this text\n"
        "  --version        show the version\n";
    return text.toRawUTF8();
}

// On failure `options` keeps whatever was read before the bad argument, so callers should use it
// only after success. A repeated option overwrites the earlier one: after --width 800 --width 900
// the width is 900.
juce::Result SnapshotOptions::parse(const juce::StringArray& args, SnapshotOptions& options)
{
    // Collects what is neither an option nor an option's value, a lone "-" included. The output
    // name may therefore stand before, between or after the options.
    juce::StringArray positional;

    // Branches that take a value advance `i` themselves. With --width 800 out.png, `i` goes from 0
    // to 1 to read 800, and the loop's own step then reaches out.png.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Must name each option below that reads args[++i] unconditionally, as this check is what
        // keeps that read inside the list. --browser is left out because its query is optional.
        const auto needsValue = arg == "--width" || arg == "--scale" || arg == "--glow" || arg == "--learn";
        if (needsValue && i + 1 >= args.size())
            return juce::Result::fail(arg + " needs a value");

        juce::Result result = juce::Result::ok();
        // Does not end the pass, so a later bad argument still fails: --help --bogus reports the
        // unknown option.
        if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else if (arg == "--version")
            options.showVersion = true;
        else if (SetupOptions::isSetupOption(arg))
            result = options.setup.parse(args, i);
        else if (arg == "--width")
            result = parseWidth(args[++i], options.width);
        else if (arg == "--scale")
            result = parseScale(args[++i], options.scale);
        else if (arg == "--glow")
            result = parseGlow(args[++i], options.glowLevel);
        else if (arg == "--learn")
            result = parseLearnState(args[++i], options.learnState);
        else if (arg == "--switch-ab")
            options.switchToB = true;
        else if (arg == "--browser")
        {
            // Given --browser deep out.png, the query is "deep" and out.png is left for the next
            // round; given --browser out.png, the browser opens with an empty query.
            options.showBrowser = true;
            // The query is optional: an option or the output picture that follows is not one.
            if (i + 1 < args.size() && !args[i + 1].startsWith("-") &&
                !args[i + 1].endsWithIgnoreCase(".png"))
                options.browserQuery = args[++i];
        }
        else if (arg.startsWith("-") && arg.length() > 1)
            return juce::Result::fail("unknown option " + arg);
        else
            positional.add(arg);

        if (result.failed())
            return result;
    }

    // A failed check outranks help and version. When either is asked for and the check passes,
    // parsing succeeds here without an output name, and `outputPath` stays empty.
    if (auto result = options.setup.check(); result.failed() || options.showHelp || options.showVersion)
        return result;
    // Catches a missing name as well as a second one; the name's ending is not checked.
    if (positional.size() != 1)
        return juce::Result::fail("expected one OUTPUT.png (see --help)");
    options.outputPath = positional[0];
    return juce::Result::ok();
}
