#pragma once

#include "AbCompare.h"
#include "EditHistory.h"
#include "PresetManager.h"
#include "SharedImageSet.h"
#include "TaskbarLayout.h"
#include "TaskbarLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

/**
    The preset strip along the top of the editor, laid over the strip drawn in the background art
    (see TaskbarLayout). The preset bar: a menu button, a save button, the preset box with the
    current preset's name, and previous and next buttons. The compare bar: the A/B switch, a copy
    button that makes the other slot the sound that plays, and undo and redo buttons. All are
    invisible hit areas over the art; the taskbar draws only the preset name and the compare bar's
    state (the slot that plays, whether undo and redo are available) from the editor's pictures.

    It works on the processor's PresetManager, so the current preset and the folder the dialogs
    open in outlive the window, and it follows the manager's news of a preset a host restored
    while the window is open. Menus and file dialogs are asynchronous; the taskbar owns its file
    dialog and its alerts, so they close with the window, and a menu choice that arrives after the
    window closed is dropped.

    Everything here runs on the message thread.
*/
class TaskbarComponent : public juce::Component, private PresetManager::Listener
{
public:
    /** The menu's item IDs, as its result handler receives them; 0 means dismissed. */
    enum MenuItem
    {
        loadPresetItem = 1,
        resetToDefaultItem = 2,
        midiLearnItem = 3,
        clearMidiMappingsItem = 4
    };

    /** Takes the current preset from the plug-in state and shows it. Every preset load, reset, A/B
        switch and copy is a step of `history`. All three must outlive the taskbar. */
    TaskbarComponent(PresetManager& presets, EditHistory& history, AbCompare& compare);
    ~TaskbarComponent() override;

    /** Called by the menu's "MIDI Learn..." item. */
    std::function<void()> onMidiLearn;
    /** Called by the menu's "Clear All MIDI Mappings" item. */
    std::function<void()> onClearMidiMappings;

    /** Asks whether an existing preset file may be replaced, and answers through the callback
        (true = replace). Saving asks only when the file the dialog returned gets the ".ondl"
        extension added and that file exists, a case the dialog's own overwrite warning cannot
        see. By default an alert window with "Replace" and "Cancel" asks; it closes unanswered
        with the taskbar.
    */
    std::function<void(const juce::File& existingFile, std::function<void(bool replace)> answer)>
        confirmReplace;

    /** Refills the preset box from the preset manager: a factory preset is shown selected, the
        default or a user preset by its name with no item selected.
    */
    void updatePresetDisplay();

    /** The pictures the compare bar's states are drawn from; the editor hands over its own. */
    void setImages(SharedImageSet::Handle images);

    /** Shows the slot that plays and whether undo and redo are available, repainting the compare
        bar when they changed: the editor calls it on every tick, as undo and redo from the keyboard,
        a host restore or another window may change them. */
    void updateCompareState();

    /** Plays the other A/B slot, as one step of the history. */
    void switchSlots();

    /** Makes the slot that is not playing the sound that plays, as one step of the history. */
    void copyToOtherSlot();

    /** The editor's horizontal scale (window width / 1920), for the menu and preset text sizes. */
    void setWindowRatio(float ratio);

    /** Opens the menu under the menu button. */
    void showBurgerMenuDropdown();

    /** Carries out a menu item by ID; 0 (menu dismissed) and unknown IDs do nothing. */
    void handleMenuResult(int itemID);

    /** Default -> 001 -> ... -> last -> Default. */
    void selectNextPreset();

    /** Towards Default, without wrapping: from a user preset it loads Default, at Default it does
        nothing. */
    void selectPreviousPreset();

    /** Opens the "Save Preset" dialog in the preset folder. */
    void onPresetSaveClicked();

    /** Opens the "Load Preset" dialog in the preset folder. */
    void loadCustomPreset();

    /** Saves to the file the save dialog returned (an empty path when it was cancelled). */
    void saveChosenFile(const juce::File& chosen);

    /** Loads the file the load dialog returned (an empty path when it was cancelled); a file that
        is refused is named in an alert with the reason, and changes nothing. */
    void loadChosenFile(const juce::File& chosen);

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void presetChanged() override;

    void handlePresetSelection();
    void savePresetFile(const juce::File& chosen);
    void askBeforeReplacing(const juce::File& existingFile, std::function<void(bool)> answer);
    /** Shows `window` (taking ownership) until it is answered, then closes it and passes on the
        answer: the number of the button pressed. */
    void showAlert(juce::AlertWindow* window, std::function<void(int)> onAnswer);
    juce::PopupMenu createMenu();
    void launchPresetChooser(const juce::String& title, int flags,
                             void (TaskbarComponent::*handleChosen)(const juce::File&));

    std::array<juce::Component*, TaskbarLayout::numParts> getControls() noexcept;
    juce::Rectangle<int> localArea(TaskbarLayout::Part part) const;
    juce::Rectangle<float> compareBarArea() const;
    TaskbarLayout::CompareState currentCompareState() const;

    PresetManager& presetManager;
    EditHistory& editHistory;
    AbCompare& abCompare;
    SharedImageSet::Handle images;
    std::optional<TaskbarLayout::CompareState> shownCompareState; // none before the first update
    // Set on the whole taskbar; declared before the controls, so it outlives every control that
    // draws with it.
    TaskbarLookAndFeel lookAndFeel;
    // The open file dialog and alert (a replace question or a refused file), if any; they close when
    // the taskbar goes.
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> openAlert;

    juce::TextButton burgerButton, saveButton;
    juce::ComboBox presetBox;
    juce::TextButton prevButton, nextButton;
    juce::TextButton abButton, copyButton, undoButton, redoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TaskbarComponent)
};
