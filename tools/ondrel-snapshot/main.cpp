// ondrel-snapshot: paints the plug-in's window into a PNG file, without a display or a host, at any
// screen scale.

#include "CommandLine.h"
#include "FastPng.h"
#include "MidiLearnOverlay.h"
#include "ParameterIDs.h"
#include "PluginEditor.h"
#include "PluginSetup.h"
#include "SnapshotOptions.h"

#include <iostream>

namespace
{
constexpr int kUsageError = 2;

int fail(const juce::String& message)
{
    std::cerr << "ondrel-snapshot: error: " << message << std::endl;
    return kUsageError;
}

void warn(const juce::String& message)
{
    std::cerr << "ondrel-snapshot: warning: " << message << std::endl;
}

/** Gives the editor `width` and the height its constrainer's aspect ratio and limits allow;
    0 keeps the size it opened at. */
void resizeTo(juce::AudioProcessorEditor& editor, int width)
{
    if (width == 0 || width == editor.getWidth())
        return;
    const auto& constrainer = *editor.getConstrainer();
    const auto height = juce::roundToInt(width / constrainer.getFixedAspectRatio());
    editor.setSize(width,
                   juce::jlimit(constrainer.getMinimumHeight(), constrainer.getMaximumHeight(), height));
}

/** Opens the MIDI learn overlay and walks the learn up to `state`: CC 74 on channel 1 moved (2),
    then bound to the depth control (3). The overlay is refreshed at once, as there is no message
    loop to deliver the editor's own refresh. */
void showLearnOverlay(TLOndrelUnderwaterEffectAudioProcessorEditor& editor, MidiLearnManager& manager,
                      int state)
{
    editor.startMidiLearn();
    if (state >= MidiLearnManager::WaitingForControl)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 64), 0);
        manager.handleMidi(midi);
        manager.timerCallback();
    }
    if (state >= MidiLearnManager::Mapped)
        manager.bindLearnedController(depthID);

    for (auto* child : editor.getChildren())
        if (auto* overlay = dynamic_cast<MidiLearnOverlay*>(child))
            overlay->refresh();
}

juce::Result writePng(const juce::Image& image, const juce::File& file)
{
    juce::TemporaryFile temporary(file);
    {
        juce::FileOutputStream stream(temporary.getFile());
        if (!stream.openedOk() || !FastPng::write(image, stream, FastPng::kQuick))
            return juce::Result::fail("cannot write to the folder of " + file.getFullPathName());
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}
} // namespace

int main(int argc, char* argv[])
{
    const auto args = CommandLine::arguments(argc, argv);
    SnapshotOptions options;
    if (auto result = SnapshotOptions::parse(args, options); result.failed())
        return fail(result.getErrorMessage());

    if (options.showHelp)
    {
        std::cout << SnapshotOptions::usage();
        return 0;
    }
    if (options.showVersion)
    {
        std::cout << "ondrel-snapshot " << JucePlugin_VersionString << std::endl;
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    PluginSetup setup(processor, juce::File::getCurrentWorkingDirectory());
    if (auto result = setup.apply(options.setup, warn); result.failed())
        return fail(result.getErrorMessage());

    if (options.switchToB)
        processor.getEditHistory().record([&processor] { processor.getAbCompare().switchSlots(); });

    std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditor());
    auto& editor = dynamic_cast<TLOndrelUnderwaterEffectAudioProcessorEditor&>(*window);
    resizeTo(editor, options.width);
    editor.setGlowLevel(options.glowLevel);
    if (options.learnState > 0)
        showLearnOverlay(editor, processor.getMidiLearnManager(), options.learnState);
    if (options.showBrowser)
    {
        editor.openPresetBrowser();
        // Typing moves the cursor to the first match; a browser opened without a query shows it
        // where the user would meet it.
        if (options.browserQuery.isNotEmpty())
            editor.getPresetBrowser()->setSearchText(options.browserQuery);
    }

    // Painted through the scale, as a HiDPI screen paints the window: the editor builds its layers at
    // the physical size rather than the picture being enlarged afterwards.
    const auto picture = editor.createComponentSnapshot(editor.getLocalBounds(), true, options.scale);
    if (auto result = writePng(picture, setup.resolve(options.outputPath)); result.failed())
        return fail(result.getErrorMessage());
    return 0;
}
