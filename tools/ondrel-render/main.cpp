// ondrel-render: renders audio files through the plug-in without a DAW.

#include "OfflineRenderer.h"
#include "RenderOptions.h"
#include "RenderPresets.h"

#include <iostream>

namespace
{
constexpr int kUsageError = 2;

int fail(const juce::String& message)
{
    std::cerr << "ondrel-render: error: " << message << std::endl;
    return kUsageError;
}

void warn(const juce::String& message)
{
    std::cerr << "ondrel-render: warning: " << message << std::endl;
}

juce::File resolvePath(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    RenderOptions options;
    if (auto result = RenderOptions::parse(args, options); result.failed())
        return fail(result.getErrorMessage());

    if (options.showHelp)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    OfflineRenderer renderer;
    // The working folder stands in for the user preset folder, so that rendering never creates
    // folders in the user's documents.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    PresetManager presets(renderer.getProcessor(), workingFolder);

    // A host state comes first, as when a DAW reopens a project; presets and --set apply on top.
    if (options.stateInPath.isNotEmpty())
    {
        bool accepted = false;
        const auto stateFile = resolvePath(options.stateInPath);
        if (auto result = renderer.restoreState(stateFile, accepted); result.failed())
            return fail(result.getErrorMessage());
        if (!accepted)
            warn(stateFile.getFullPathName() +
                 " is not a state of this plug-in; keeping the current settings");
    }

    if (auto result = RenderPresets::applyPreset(presets, options, workingFolder); result.failed())
        return fail(result.getErrorMessage());

    if (auto result = renderer.applySettings(options.settings); result.failed())
        return fail(result.getErrorMessage());

    if (options.savePresetPath.isNotEmpty())
        if (auto result = RenderPresets::savePreset(presets, resolvePath(options.savePresetPath));
            result.failed())
            return fail(result.getErrorMessage());

    if (options.listPresets)
        RenderPresets::printFactoryPresets(presets, std::cout);
    if (options.listParameters)
        renderer.printParameters(std::cout);
    if (options.wantsRender() && options.inputPath.isNotEmpty())
        if (auto result = renderer.render(resolvePath(options.inputPath), resolvePath(options.outputPath),
                                          options.blockSize, options.tailSeconds);
            result.failed())
            return fail(result.getErrorMessage());

    if (options.stateOutPath.isNotEmpty())
        if (auto result = renderer.saveState(resolvePath(options.stateOutPath)); result.failed())
            return fail(result.getErrorMessage());
    return 0;
}
