// ondrel-host-check: loads the built plug-in through JUCE's VST3 or LV2 hosting and checks what a
// host sees and hears. Exit status 0 when every check passed, 1 when any failed, 2 on bad usage.
//
// usage: ondrel-host-check --format VST3|LV2 --plugin BUNDLE_OR_URI [--search FOLDER]
//                          --input IN.wav --reference REF.wav [--block N] [--set "Name=text"]...
//                          [--state-out FILE]   (VST3: the plug-in's state blob as a host saves it)
//                          [--host-state-out FILE] (all the host keeps of the plug-in in a session)
//                          [--host-state-in FILE]  (first restores that, as on reopening a session)
//                          [--host-preset LABEL] (first applies the preset the host lists as LABEL)
//                          [--preset-file FILE] (VST3: first applies a .vstpreset file)
//        ondrel-host-check --format VST3|LV2 --plugin BUNDLE_OR_URI [--search FOLDER]
//                          --editor-rounds N    (opens, resizes and closes the editor N times;
//                                                needs an X display)
//                          [--scaled-rounds M]  (then M times at scale 2, as on a HiDPI screen)
//                          [--capture FILE.png] (what the screen showed of the editor at scale 2)

#include "HostedEditorCheck.h"
#include "HostedPluginCheck.h"

#include <iostream>

namespace
{
struct Arguments
{
    juce::String format, plugin, searchFolder, input, reference, stateOut, capture, hostPreset, presetFile,
        hostStateOut, hostStateIn;
    juce::StringPairArray settings;
    int blockSize = 512;
    int editorRounds = 0;
    int scaledRounds = 0;
};

bool parse(int argc, char* argv[], Arguments& arguments)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option(argv[i]), value = juce::String::fromUTF8(argv[i + 1]);
        if (option == "--format")
            arguments.format = value;
        else if (option == "--plugin")
            arguments.plugin = value;
        else if (option == "--search")
            arguments.searchFolder = value;
        else if (option == "--input")
            arguments.input = value;
        else if (option == "--reference")
            arguments.reference = value;
        else if (option == "--host-preset")
            arguments.hostPreset = value;
        else if (option == "--preset-file")
            arguments.presetFile = value;
        else if (option == "--state-out")
            arguments.stateOut = value;
        else if (option == "--host-state-out")
            arguments.hostStateOut = value;
        else if (option == "--host-state-in")
            arguments.hostStateIn = value;
        else if (option == "--block")
            arguments.blockSize = value.getIntValue();
        else if (option == "--editor-rounds")
            arguments.editorRounds = value.getIntValue();
        else if (option == "--scaled-rounds")
            arguments.scaledRounds = value.getIntValue();
        else if (option == "--capture")
            arguments.capture = value;
        else if (option == "--set" && value.contains("="))
            arguments.settings.set(value.upToFirstOccurrenceOf("=", false, false),
                                   value.fromFirstOccurrenceOf("=", false, false));
        else
            return false;
    }
    const auto checksAudio = arguments.input.isNotEmpty() && arguments.reference.isNotEmpty();
    return argc % 2 == 1 && arguments.format.isNotEmpty() && arguments.plugin.isNotEmpty() &&
           (checksAudio || arguments.editorRounds > 0) && arguments.blockSize > 0;
}

/** Makes JUCE treat this tool as the GUI application a host is: only for applications does JUCE make
    Xlib thread-safe and install its X error handlers, and without those the first harmless X error
    (such as a window-manager property missing on a bare virtual display) ends the process. Must run
    before JUCE starts its message manager. */
void behaveAsGuiApplication()
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
}

int checkEditor(juce::AudioPluginInstance& plugin, const Arguments& arguments)
{
    const auto capture = arguments.capture.isNotEmpty()
                             ? juce::File::getCurrentWorkingDirectory().getChildFile(arguments.capture)
                             : juce::File();
    HostedEditorCheck check(plugin, arguments.format, arguments.editorRounds, arguments.scaledRounds,
                            capture);
    check.run();

    for (const auto& failure : check.getFailures())
        std::cout << arguments.format << ": FAIL: " << failure << std::endl;
    if (check.getFailures().isEmpty())
        std::cout << arguments.format << ": the editor opened, resized and closed " << arguments.editorRounds
                  << " times, and " << arguments.scaledRounds << " times at scale 2" << std::endl;
    return check.getFailures().isEmpty() ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[])
{
    Arguments arguments;
    if (!parse(argc, argv, arguments))
    {
        std::cerr << "usage: ondrel-host-check --format VST3|LV2 --plugin BUNDLE_OR_URI [--search FOLDER]\n"
                     "       --input IN.wav --reference REF.wav [--block N] [--set \"Name=text\"]...\n"
                     "       [--state-out FILE] [--host-state-out FILE] [--host-state-in FILE]\n"
                     "   or: ondrel-host-check --format VST3|LV2 --plugin BUNDLE_OR_URI [--search FOLDER]\n"
                     "       --editor-rounds N [--scaled-rounds M] [--capture FILE.png]\n";
        return 2;
    }

    if (arguments.editorRounds > 0)
        behaveAsGuiApplication();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    // JUCE's LV2 hosting ignores LV2_PATH: the bundle's folder has to be searched explicitly.
    if (arguments.searchFolder.isNotEmpty())
        for (auto* format : formats.getFormats())
            if (format->getName() == arguments.format)
                format->searchPathsForPlugins(juce::FileSearchPath(arguments.searchFolder), true, false);

    juce::String error;
    auto plugin = HostedPluginCheck::load(formats, arguments.format, arguments.plugin, 48000.0,
                                          arguments.blockSize, error);
    if (plugin == nullptr)
    {
        std::cout << arguments.format << ": FAIL: cannot load: " << error << std::endl;
        return 1;
    }
    if (arguments.editorRounds > 0)
        return checkEditor(*plugin, arguments);

    // LV2 ports carry bare values, and a JUCE LV2 bundle declares its stereo ports once and for all.
    const auto isLv2 = arguments.format == "LV2";
    HostedPluginCheck check(*plugin, isLv2 ? HostedPluginCheck::ValueTexts::plain
                                           : HostedPluginCheck::ValueTexts::plugin);
    check.checkIdentity();
    check.checkParameterNamesAndDefaults();
    check.checkLayouts(isLv2 ? HostedPluginCheck::MonoLayout::notOffered
                             : HostedPluginCheck::MonoLayout::supported);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (arguments.hostStateIn.isNotEmpty())
        check.restoreHostState(cwd.getChildFile(arguments.hostStateIn));
    if (arguments.hostPreset.isNotEmpty())
        check.applyHostPreset(arguments.hostPreset);
    if (arguments.presetFile.isNotEmpty())
        check.applyVst3PresetFile(cwd.getChildFile(arguments.presetFile));
    check.applySettings(arguments.settings);

    const auto difference = check.renderAndCompare(
        cwd.getChildFile(arguments.input), cwd.getChildFile(arguments.reference), arguments.blockSize);

    std::cout << arguments.format << ": the host sees a latency of " << plugin->getLatencySamples()
              << " samples" << std::endl;

    if (arguments.stateOut.isNotEmpty())
        check.writeSessionState(cwd.getChildFile(arguments.stateOut));
    if (arguments.hostStateOut.isNotEmpty())
        check.writeHostState(cwd.getChildFile(arguments.hostStateOut));

    for (const auto& failure : check.getFailures())
        std::cout << arguments.format << ": FAIL: " << failure << std::endl;
    if (difference > 0.0f)
        std::cout << arguments.format << ": FAIL: output differs from the in-process render by up to "
                  << difference << std::endl;

    const auto passed = check.getFailures().isEmpty() && difference == 0.0f;
    if (passed)
        std::cout << arguments.format << ": all host checks passed, output identical to the in-process render"
                  << std::endl;
    return passed ? 0 : 1;
}
