/*
 * Turns clicks on the five controls into calls on the preset manager, the edit history and the
 * file dialogs, then refills the preset box with the result. The bar stores no preset of its own:
 * it reads currentPresetIndex and currentPresetName from the manager at every refresh. Loads go
 * through editHistory.record() and are followed by updatePresetDisplay(), which also runs when the
 * manager reports a change. A negative index means that no factory preset is current, so the box
 * shows a plain name. Menu choices take a longer path, from createMenu() through an asynchronous
 * callback to handleMenuResult().
 */
#include "PresetBar.h"

PresetBar::PresetBar(PresetManager& presets, EditHistory& history, PresetFileDialogs& dialogs)
    : presetManager(presets), editHistory(history), fileDialogs(dialogs)
{
    // A state restored while no window was open is shown now.
    presetManager.syncWithStoredPresetIndex();
    presetManager.addListener(this);

    burgerButton.setTitle("Menu");
    saveButton.setTitle("Save preset");
    presetBox.setTitle("Preset");
    prevButton.setTitle("Previous preset");
    nextButton.setTitle("Next preset");

    burgerButton.onClick = [this] { showBurgerMenuDropdown(); };
    saveButton.onClick = [this] { fileDialogs.showSaveDialog(); };
    presetBox.onChange = [this] { handlePresetSelection(); };
    presetBox.onOpen = [this]
    {
        // Calling an empty std::function throws, so the owner's callbacks are tested first and may
        // be left unset.
        if (onBrowsePresets)
            onBrowsePresets();
    };
    prevButton.onClick = [this] { selectPreviousPreset(); };
    nextButton.onClick = [this] { selectNextPreset(); };

    // The element type is spelled out because the pointers are of different classes, which a plain
    // braced list could not combine.
    for (auto* control : std::initializer_list<juce::Component*>{&burgerButton, &saveButton, &presetBox,
                                                                 &prevButton, &nextButton})
    {
        control->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(control);
    }

    updatePresetDisplay();
}

PresetBar::~PresetBar()
{
    // The manager outlives the bar and would go on calling a listener that no longer exists.
    presetManager.removeListener(this);
}

std::unique_ptr<juce::AccessibilityHandler> PresetBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler(*this);
}

void PresetBar::presetChanged()
{
    updatePresetDisplay();
}

void PresetBar::placeIn(const TaskbarLayout::Pixels& strip)
{
    using Part = TaskbarLayout::Part;
    // The bar's bounds are in its parent's coordinates, the parts' in the bar's own.
    setBounds(strip.barBounds(TaskbarLayout::presetBar));
    burgerButton.setBounds(strip.partAreaInBar(Part::menu));
    saveButton.setBounds(strip.partAreaInBar(Part::save));
    presetBox.setBounds(strip.partAreaInBar(Part::presetName));
    prevButton.setBounds(strip.partAreaInBar(Part::previous));
    nextButton.setBounds(strip.partAreaInBar(Part::next));
}

void PresetBar::updatePresetDisplay()
{
    // The refill stays silent throughout: a notification would reach handlePresetSelection(), and
    // merely showing a preset could load it.
    presetBox.clear(juce::dontSendNotification);
    // IDs start at 1 because a JUCE combo box takes 0 as nothing selected. Items follow the order
    // of factoryPresets(), so an item's index is also the index that loadFactoryPreset() takes.
    int itemID = 1;
    for (const auto& preset : presetManager.factoryPresets())
        presetBox.addItem(preset.name, itemID++);

    if (presetManager.currentPresetIndex < 0)
        presetBox.setText(presetManager.currentPresetName, juce::dontSendNotification);
    else
        presetBox.setSelectedItemIndex(presetManager.currentPresetIndex, juce::dontSendNotification);
}

void PresetBar::handlePresetSelection()
{
    // Only a pick from the list loads: the box also shows names that are not items (Default,
    // user presets), and those must not load the item that happened to be selected before.
    const auto position = presetBox.getSelectedItemIndex();
    if (position < 0 || presetBox.getItemText(position) != presetBox.getText())
        return;

    editHistory.record([this, position] { presetManager.loadFactoryPreset(position); });
    updatePresetDisplay();
}

void PresetBar::selectNextPreset()
{
    editHistory.record(
        [this]
        {
            // With three factory presets the index goes from -1 to 0, 1 and 2, and then to
            // Default. A user preset, also negative, leads to the first one; with no factory
            // presets nothing is loaded.
            const auto current = presetManager.currentPresetIndex;
            const auto count = static_cast<int>(presetManager.factoryPresets().size());
            if (current < 0)
            {
                if (count > 0)
                    presetManager.loadFactoryPreset(0);
            }
            else if (current < count - 1)
                presetManager.loadFactoryPreset(current + 1);
            else
                presetManager.loadDefaultPreset();
        });
    updatePresetDisplay();
}

void PresetBar::selectPreviousPreset()
{
    // There is nothing before Default; loading it again would wipe the user's changes to it.
    if (presetManager.isDefaultCurrent())
        return;

    editHistory.record(
        [this]
        {
            const auto current = presetManager.currentPresetIndex;
            // Index 2 leads to 1. Index 0 and the negative index of a user preset both lead to
            // Default.
            if (current <= 0)
                presetManager.loadDefaultPreset();
            else
                presetManager.loadFactoryPreset(current - 1);
        });
    updatePresetDisplay();
}

juce::PopupMenu PresetBar::createMenu()
{
    juce::PopupMenu menu;
    // Drawn as the strip's controls are.
    menu.setLookAndFeel(&getLookAndFeel());
    menu.addItem(loadPresetItem, "Load Preset...");
    menu.addItem(resetToDefaultItem, "Reset to Default");
    menu.addSeparator();
    menu.addItem(midiLearnItem, "MIDI Learn...");
    menu.addItem(clearMidiMappingsItem, "Clear All MIDI Mappings");
    return menu;
}

void PresetBar::showBurgerMenuDropdown()
{
    // The call returns before the user has chosen, so the callback holds a SafePointer, which
    // turns null when the bar is deleted.
    createMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&burgerButton),
                               [safeThis = juce::Component::SafePointer<PresetBar>(this)](int result)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->handleMenuResult(result);
                               });
}

void PresetBar::handleMenuResult(int itemID)
{
    switch (itemID)
    {
    case loadPresetItem:
        fileDialogs.showLoadDialog();
        break;
    case resetToDefaultItem:
        editHistory.record([this] { presetManager.loadDefaultPreset(); });
        updatePresetDisplay();
        break;
    case midiLearnItem:
        if (onMidiLearn)
            onMidiLearn();
        break;
    case clearMidiMappingsItem:
        if (onClearMidiMappings)
            onClearMidiMappings();
        break;
    default:
        break;
    }
}
