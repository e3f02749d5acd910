#pragma once

#include "EditHistory.h"
#include "PresetFileDialogs.h"
#include "PresetManager.h"
#include "PresetNameBox.h"
#include "TaskbarLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The preset bar of the strip along the top of the editor: a menu button, a save button, the
    preset box with the current preset's name (it opens the preset browser), and previous and next
    buttons. They are invisible
    hit areas over the art; the strip's look-and-feel, which the bar takes from its parent, draws
    only the preset's name.

    It works on the processor's PresetManager and follows the manager's news of a preset a host
    restored. Every preset load and reset is a step of the edit history. The menu is asynchronous:
    a choice that arrives after the bar is gone is dropped.

    Everything here runs on the message thread.
*/
class PresetBar : public juce::Component, private PresetManager::Listener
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

    /** Takes the current preset from the plug-in state and shows it. The save button and the
        menu's "Load Preset..." open `dialogs`. All three must outlive the bar. */
    PresetBar(PresetManager& presets, EditHistory& history, PresetFileDialogs& dialogs);
    ~PresetBar() override;

    /** Called by the menu's "MIDI Learn..." item. */
    std::function<void()> onMidiLearn;
    /** Called by the menu's "Clear All MIDI Mappings" item. */
    std::function<void()> onClearMidiMappings;
    /** Called when the user opens the preset box: the preset browser. */
    std::function<void()> onBrowsePresets;

    /** Refills the preset box from the preset manager: a factory preset is shown selected, the
        default or a user preset by its name with no item selected.
    */
    void updatePresetDisplay();

    /** Opens the menu under the menu button. */
    void showBurgerMenuDropdown();

    /** Carries out a menu item by ID; 0 (menu dismissed) and unknown IDs do nothing. */
    void handleMenuResult(int itemID);

    /** Default -> 001 -> ... -> last -> Default. */
    void selectNextPreset();

    /** Towards Default, without wrapping: from a user preset it loads Default, at Default it does
        nothing. */
    void selectPreviousPreset();

    /** Puts the bar over its art in `strip`, and each control over its own. */
    void placeIn(const TaskbarLayout::Pixels& strip);

private:
    /** A screen reader meets the controls, not the bar that holds them. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void presetChanged() override;

    void handlePresetSelection();
    juce::PopupMenu createMenu();

    PresetManager& presetManager;
    EditHistory& editHistory;
    PresetFileDialogs& fileDialogs;

    juce::TextButton burgerButton, saveButton;
    PresetNameBox presetBox;
    juce::TextButton prevButton, nextButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBar)
};
