// ondrel-render: renders audio files through the plug-in without a DAW.

#include "CommandLine.h"
#include "OfflineRenderer.h"
#include "PluginSetup.h"
#include "RenderOptions.h"
#include "ToolPresets.h"

#include <iostream>

namespace
{
// Exit status of every failure here, a failed render or write as much as a bad command line.
constexpr int kUsageError = 2;

int fail(const juce::String& message)
{
    std::cerr << "ondrel-render: error: " << message << std::endl;
    return kUsageError;
}

// Goes to stderr like errors do, so stdout carries nothing but the help, version and listings.
void warn(const juce::String& message)
{
    std::cerr << "ondrel-render: warning: " << message << std::endl;
}
} // namespace

int main(int argc, char* argv[])
{
    const auto args = CommandLine::arguments(argc, argv);
    RenderOptions options;
    if (auto result = RenderOptions::parse(args, options); result.failed())
        return fail(result.getErrorMessage());

    // Help and version are answered before JUCE is initialised or the plug-in is created.
    if (options.showHelp)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }
    if (options.showVersion)
    {
        std::cout << "ondrel-render " << JucePlugin_VersionString << std::endl;
        return 0;
    }

    // Declared ahead of the renderer and the setup so that it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    OfflineRenderer renderer;
    PluginSetup setup(renderer.getProcessor(), juce::File::getCurrentWorkingDirectory());
    auto& presets = setup.getPresets();

    if (auto result = setup.apply(options.setup, warn); result.failed())
        return fail(result.getErrorMessage());

    // Runs after apply, so the preset is written from the settings just applied.
    if (options.savePresetPath.isNotEmpty())
        if (auto result = ToolPresets::savePreset(presets, setup.resolve(options.savePresetPath));
            result.failed())
            return fail(result.getErrorMessage());

    if (options.listPresets)
        ToolPresets::printFactoryPresets(presets, std::cout);
    if (options.listParameters)
        renderer.printParameters(std::cout);
    // Listing options suppress the render but not the preset and state files. An empty input path
    // skips it too, so a run can do nothing but write those.
    if (options.wantsRender() && options.inputPath.isNotEmpty())
        if (auto result = renderer.render(setup.resolve(options.inputPath), setup.resolve(options.outputPath),
                                          options.blockSize, options.tailSeconds);
            result.failed())
            return fail(result.getErrorMessage());

    // Comes last, so after a render the state is taken from the same renderer that has processed
    // the audio.
    if (options.stateOutPath.isNotEmpty())
        if (auto result = renderer.saveState(setup.resolve(options.stateOutPath)); result.failed())
            return fail(result.getErrorMessage());
    return 0;
}
