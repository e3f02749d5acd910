#pragma once

#include "AbCompare.h"
#include "CompareBar.h"
#include "EditHistory.h"
#include "PresetBar.h"
#include "PresetFileDialogs.h"
#include "PresetManager.h"
#include "SharedImageSet.h"
#include "TaskbarLayout.h"
#include "TaskbarLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The preset strip along the top of the editor, laid over the strip drawn in the background art
    (see TaskbarLayout). It owns three rooms and wires them to each other and to the editor: the
    preset bar (PresetBar), the compare bar to its right (CompareBar), and the file dialogs
    (PresetFileDialogs) that the preset bar opens. It lays the two bars over the strip and sets its
    look-and-feel on them.

    It works on the processor's PresetManager, so the current preset and the folder the dialogs
    open in outlive the window. The dialogs and alerts close with the taskbar, and a menu choice or
    an answer that arrives after the window closed is dropped. What the editor and the tests drive
    is forwarded to the room that carries it out.

    Everything here runs on the message thread.
*/
class TaskbarComponent : public juce::Component
{
public:
    /** Takes the current preset from the plug-in state and shows it. Every preset load, reset, A/B
        switch and copy is a step of `history`. All three must outlive the taskbar. */
    TaskbarComponent(PresetManager& presets, EditHistory& history, AbCompare& compare);
    ~TaskbarComponent() override;

    /** Called by the menu's "MIDI Learn..." item. */
    std::function<void()> onMidiLearn;
    /** Called by the menu's "Clear All MIDI Mappings" item. */
    std::function<void()> onClearMidiMappings;
    /** Called when the user opens the preset box. */
    std::function<void()> onBrowsePresets;

    /** The editor's horizontal scale (window width / 1920), for the menu and preset text sizes. */
    void setWindowRatio(float ratio);

    // Carried out by the compare bar.
    void setImages(SharedImageSet::Handle images) { compareBar.setImages(std::move(images)); }
    void updateCompareState() { compareBar.updateCompareState(); }

    // Carried out by the preset bar.
    void handleMenuResult(int itemID) { presetBar.handleMenuResult(itemID); }
    void selectNextPreset() { presetBar.selectNextPreset(); }

    // Carried out by the file dialogs.
    void onPresetSaveClicked() { fileDialogs.showSaveDialog(); }
    void loadCustomPreset() { fileDialogs.showLoadDialog(); }
    void saveChosenFile(const juce::File& chosen) { fileDialogs.saveChosenFile(chosen); }
    void loadChosenFile(const juce::File& chosen) { fileDialogs.loadChosenFile(chosen); }

    /** The dialogs, for the question asked before a save replaces a preset (confirmReplace). */
    PresetFileDialogs& getFileDialogs() noexcept { return fileDialogs; }

    void resized() override;

private:
    // Set on the whole taskbar; declared before the dialogs and the bars, so it outlives every
    // control and alert that draws with it.
    TaskbarLookAndFeel lookAndFeel;
    PresetFileDialogs fileDialogs;
    PresetBar presetBar;
    CompareBar compareBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TaskbarComponent)
};
