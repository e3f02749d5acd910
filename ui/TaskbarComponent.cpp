/*
 * Places the menu, preset, compare and undo controls along a strip and turns their clicks into
 * calls on the preset manager, the edit history and the A/B comparison. Actions that load a preset
 * or switch slots run inside editHistory.record(); updatePresetDisplay() and updateCompareState()
 * read the result back, so the controls show what those objects hold rather than what was clicked.
 * paint() draws just the compare bar, from the shared picture set and the state
 * updateCompareState() last stored. Menu, dialog and alert answers arrive later, when the taskbar
 * may be gone, so each relies on a safe pointer or on the dialog being owned here.
 */
#include "TaskbarComponent.h"

#include "PresetFileHandlers.h"

TaskbarComponent::TaskbarComponent(PresetManager& presets, EditHistory& history, AbCompare& compare)
    : presetManager(presets), editHistory(history), abCompare(compare)
{
    // A state restored while no window was open is shown now.
    presetManager.syncWithStoredPresetIndex();
    // Registered after the sync, so a notification sent by it cannot reach this half-built
    // component; updatePresetDisplay() at the end of the constructor shows the result.
    presetManager.addListener(this);

    // saveChosenFile() puts its question through this function: assigning another one changes how
    // the user is asked, and an empty one skips the question.
    confirmReplace = [this](const juce::File& existing, std::function<void(bool)> answer)
    { askBeforeReplacing(existing, std::move(answer)); };

    setLookAndFeel(&lookAndFeel);

    burgerButton.setTitle("Menu");
    saveButton.setTitle("Save preset");
    presetBox.setTitle("Preset");
    prevButton.setTitle("Previous preset");
    nextButton.setTitle("Next preset");
    abButton.setTitle("Compare A/B");
    copyButton.setTitle("Copy to the other slot");
    undoButton.setTitle("Undo");
    redoButton.setTitle("Redo");
    undoButton.setTooltip("Undo (Ctrl+Z)");
    redoButton.setTooltip("Redo (Ctrl+Shift+Z)");

    burgerButton.onClick = [this] { showBurgerMenuDropdown(); };
    saveButton.onClick = [this] { onPresetSaveClicked(); };
    presetBox.onChange = [this] { handlePresetSelection(); };
    prevButton.onClick = [this] { selectPreviousPreset(); };
    nextButton.onClick = [this] { selectNextPreset(); };
    abButton.onClick = [this] { switchSlots(); };
    copyButton.onClick = [this] { copyToOtherSlot(); };
    undoButton.onClick = [this]
    {
        editHistory.undo();
        updateCompareState();
    };
    redoButton.onClick = [this]
    {
        editHistory.redo();
        updateCompareState();
    };

    for (auto* control : getControls())
    {
        control->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(control);
    }

    updatePresetDisplay();
    updateCompareState();
}

TaskbarComponent::~TaskbarComponent()
{
    // Both links go before the members do: the manager must not call a listener that is gone, and
    // JUCE expects no component to use a look and feel when it is destroyed.
    presetManager.removeListener(this);
    setLookAndFeel(nullptr);
}

void TaskbarComponent::presetChanged()
{
    updatePresetDisplay();
}

// resized() turns each position in this array into a Part, so a control listed out of order would
// be laid over another control's place.
std::array<juce::Component*, TaskbarLayout::numParts> TaskbarComponent::getControls() noexcept
{
    // In the order of TaskbarLayout's parts.
    return {&burgerButton, &saveButton, &presetBox,  &prevButton, &nextButton,
            &abButton,     &copyButton, &undoButton, &redoButton};
}

// Rebuilds the whole list. Item IDs start at 1 because JUCE reserves 0 for no selection, so
// factory preset 0 has ID 1 but item index 0. Changes are made without notification, since
// onChange would lead to handlePresetSelection() and could load a preset again.
void TaskbarComponent::updatePresetDisplay()
{
    presetBox.clear(juce::dontSendNotification);
    int itemID = 1;
    for (const auto& preset : presetManager.factoryPresets)
        presetBox.addItem(preset.name, itemID++);

    // A negative index means the current preset is not in the list, so its name is shown as plain
    // text with no item selected.
    if (presetManager.currentPresetIndex < 0)
        presetBox.setText(presetManager.currentPresetName, juce::dontSendNotification);
    else
        presetBox.setSelectedItemIndex(presetManager.currentPresetIndex, juce::dontSendNotification);
}

// Stores the scale the look and feel sizes its text by. A component without a parent is its own
// top-level component, so nothing is repainted before the taskbar has been added to a window.
void TaskbarComponent::setWindowRatio(float ratio)
{
    lookAndFeel.windowRatio = ratio;

    // The preset name is drawn at the new size once the window repaints.
    if (auto* window = getTopLevelComponent(); window != this)
        window->repaint();
}

void TaskbarComponent::resized()
{
    const auto controls = getControls();
    for (int part = 0; part < TaskbarLayout::numParts; ++part)
        controls[(size_t)part]->setBounds(localArea(static_cast<TaskbarLayout::Part>(part)));
}

// Scales a part's horizontal place by the taskbar's width over the strip's, and gives it the full
// height. At half the strip's width, a part at x 100 and 40 wide lands at x 50, 20 wide. The left
// edge and the width are rounded separately.
juce::Rectangle<int> TaskbarComponent::localArea(TaskbarLayout::Part part) const
{
    // The taskbar covers the strip; each part keeps its place in it at any size.
    const auto area = TaskbarLayout::areaInStrip(part);
    const auto sx = static_cast<float>(getWidth()) / TaskbarLayout::strip.getWidth();
    return {juce::roundToInt(area.getX() * sx), 0, juce::roundToInt(area.getWidth() * sx), getHeight()};
}

// The handle kept here holds the picture set alive while the taskbar shows it. Passing the same
// handle again costs no repaint, and a null one leaves the compare bar undrawn.
void TaskbarComponent::setImages(SharedImageSet::Handle newImages)
{
    if (newImages == images)
        return;
    images = std::move(newImages);
    repaint();
}

TaskbarLayout::CompareState TaskbarComponent::currentCompareState() const
{
    return {abCompare.getActiveSlot() == AbCompare::Slot::b, editHistory.canUndo(), editHistory.canRedo()};
}

// Brings buttons, tooltips and picture in line with the current state. An unchanged state returns
// early, so this is cheap to call after each action; an empty shownCompareState equals no state,
// so the first call goes through.
void TaskbarComponent::updateCompareState()
{
    const auto state = currentCompareState();
    if (shownCompareState == state)
        return;

    shownCompareState = state;
    // A step that cannot be taken takes no click either.
    undoButton.setEnabled(state.canUndo);
    redoButton.setEnabled(state.canRedo);
    // With B playing, the tooltips read "A/B: B plays; click to hear A" and "Copy B to A".
    const auto playing = state.bPlays ? "B" : "A", other = state.bPlays ? "A" : "B";
    abButton.setDescription(juce::String(playing) + " plays");
    abButton.setTooltip("A/B: " + juce::String(playing) + " plays; click to hear " + other);
    copyButton.setTooltip("Copy " + juce::String(playing) + " to " + other);
    // The bar's edges can fall between pixels; rounding outwards repaints the partly covered ones
    // too, which would otherwise keep traces of the old picture.
    repaint(compareBarArea().getSmallestIntegerContainer());
}

// The bar shares the strip's coordinates, so the strip's left edge is taken off before scaling:
// with the strip at x 100, the bar at x 300 and the taskbar at half the strip's width, the bar
// starts at (300 - 100) * 0.5 = 100. Unlike localArea(), nothing is rounded, as this area is for
// drawing.
juce::Rectangle<float> TaskbarComponent::compareBarArea() const
{
    const auto& strip = TaskbarLayout::strip;
    const auto& bar = TaskbarLayout::compareBar;
    const auto sx = static_cast<float>(getWidth()) / strip.getWidth();
    return {(bar.getX() - strip.getX()) * sx, 0.0f, bar.getWidth() * sx, static_cast<float>(getHeight())};
}

// The picture holds one cell for each compare state, and the stored state's index() picks the
// cell. The stored state is used rather than a fresh one, so the picture matches the buttons and
// tooltips set with it.
void TaskbarComponent::paint(juce::Graphics& g)
{
    if (images != nullptr && shownCompareState.has_value())
        FilmstripImageSet::drawCell(g, images->taskbarStates, TaskbarLayout::CompareState::count,
                                    shownCompareState->index(), compareBarArea());
}

void TaskbarComponent::switchSlots()
{
    // The displays are refreshed after record() returns, so that canUndo() and canRedo() are read
    // with this step already taken into account.
    editHistory.record([this] { abCompare.switchSlots(); });
    updatePresetDisplay();
    updateCompareState();
}

void TaskbarComponent::copyToOtherSlot()
{
    editHistory.record([this] { abCompare.copyActiveToInactive(); });
    updateCompareState();
}

void TaskbarComponent::handlePresetSelection()
{
    // Only a pick from the list loads: the box also shows names that are not items (Default,
    // user presets), and those must not load the item that happened to be selected before.
    const auto position = presetBox.getSelectedItemIndex();
    if (position < 0 || presetBox.getItemText(position) != presetBox.getText())
        return;

    // The list is filled in the order of factoryPresets, so an item's position is also the index
    // of its preset.
    editHistory.record([this, position] { presetManager.loadFactoryPreset(position); });
    updatePresetDisplay();
}

// With three factory presets the button steps through 0, 1, 2, Default and back to 0. A user
// preset has a negative index as well, so the step from it also goes to 0; with no factory
// presets, nothing is loaded from there.
void TaskbarComponent::selectNextPreset()
{
    editHistory.record(
        [this]
        {
            const auto current = presetManager.currentPresetIndex;
            const auto count = static_cast<int>(presetManager.factoryPresets.size());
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

// From factory preset 2 the button goes to 1, 0 and then Default, where it stops. A user preset,
// whose index is negative, steps to Default too. The early return comes before record(), so a
// click at Default adds nothing to the history.
void TaskbarComponent::selectPreviousPreset()
{
    // There is nothing before Default; loading it again would wipe the user's changes to it.
    if (presetManager.isDefaultCurrent())
        return;

    editHistory.record(
        [this]
        {
            const auto current = presetManager.currentPresetIndex;
            if (current <= 0)
                presetManager.loadDefaultPreset();
            else
                presetManager.loadFactoryPreset(current - 1);
        });
    updatePresetDisplay();
}

juce::PopupMenu TaskbarComponent::createMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&lookAndFeel);
    menu.addItem(loadPresetItem, "Load Preset...");
    menu.addItem(resetToDefaultItem, "Reset to Default");
    menu.addSeparator();
    menu.addItem(midiLearnItem, "MIDI Learn...");
    menu.addItem(clearMidiMappingsItem, "Clear All MIDI Mappings");
    return menu;
}

void TaskbarComponent::showBurgerMenuDropdown()
{
    // The menu returns at once and answers later, by which time the window may have closed; the
    // safe pointer is null then and the choice is dropped.
    createMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&burgerButton),
                               [safeThis = juce::Component::SafePointer<TaskbarComponent>(this)](int result)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->handleMenuResult(result);
                               });
}

void TaskbarComponent::handleMenuResult(int itemID)
{
    switch (itemID)
    {
    case loadPresetItem:
        loadCustomPreset();
        break;
    case resetToDefaultItem:
        editHistory.record([this] { presetManager.loadDefaultPreset(); });
        updatePresetDisplay();
        break;
    // The MIDI items only pass the click on: whoever owns the taskbar sets these functions, and
    // while one is empty its item does nothing.
    case midiLearnItem:
        if (onMidiLearn)
            onMidiLearn();
        break;
    case clearMidiMappingsItem:
        if (onClearMidiMappings)
            onClearMidiMappings();
        break;
    // JUCE answers 0 when the menu is dismissed without a choice, which ends up here.
    default:
        break;
    }
}

void TaskbarComponent::launchPresetChooser(const juce::String& title, int flags,
                                           void (TaskbarComponent::*handleChosen)(const juce::File&))
{
    // Owned here, the dialog closes with the window; a dialog left open after its plug-in window
    // would accept a save that nothing carries out.
    // The default folder may not exist until the first save.
    const auto& folder = presetManager.presetFolder;
    // Assigning a new chooser destroys the previous one, so at most one preset dialog is open at a
    // time.
    chooser = std::make_unique<juce::FileChooser>(title,
                                                  folder.isDirectory() ? folder : folder.getParentDirectory(),
                                                  "*" + presetManager.fileExtension);
    // A plain `this` is enough here because the chooser is a member and a destroyed FileChooser no
    // longer calls back. A cancelled dialog calls the handler too, with an empty file.
    chooser->launchAsync(flags, [this, handleChosen](const juce::FileChooser& finished)
                         { (this->*handleChosen)(finished.getResult()); });
}

void TaskbarComponent::onPresetSaveClicked()
{
    // A user who saves wants the preset folder: it is made now, so the dialog opens in it.
    presetManager.presetFolder.createDirectory();
    // Unlike a bare save dialog, this one asks before it lets the user replace an existing preset.
    launchPresetChooser("Save Preset",
                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                            juce::FileBrowserComponent::warnAboutOverwriting,
                        &TaskbarComponent::saveChosenFile);
}

void TaskbarComponent::loadCustomPreset()
{
    launchPresetChooser("Load Preset",
                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                        &TaskbarComponent::loadChosenFile);
}

// Asks a second time only where the dialog could not have warned. If the user types a name without
// the extension, the dialog finds that name free, while the file presetFileFor() makes of it may
// already exist.
void TaskbarComponent::saveChosenFile(const juce::File& chosen)
{
    // An empty path means the dialog was cancelled.
    if (chosen.getFullPathName().isEmpty())
        return;

    // The dialog warned about the file it returned, not about the one the extension turns it into.
    const auto target = PresetFileHandlers::presetFileFor(presetManager, chosen);
    // No question is needed when the dialog checked this very file, when nothing would be
    // replaced, or when no function is set to ask with.
    if (target == chosen || !target.exists() || !confirmReplace)
    {
        savePresetFile(chosen);
        return;
    }

    // The answer may come long after this method has returned, so the callback carries its own
    // copy of the file and checks that the taskbar still exists.
    confirmReplace(target,
                   [chosen, safeThis = juce::Component::SafePointer<TaskbarComponent>(this)](bool replace)
                   {
                       if (replace && safeThis != nullptr)
                           safeThis->savePresetFile(chosen);
                   });
}

void TaskbarComponent::savePresetFile(const juce::File& chosen)
{
    // Unlike a load, a save runs outside editHistory.record().
    PresetFileHandlers::savePreset(presetManager, chosen, [this] { updatePresetDisplay(); });
}

void TaskbarComponent::loadChosenFile(const juce::File& chosen)
{
    PresetFileHandlers::LoadOutcome outcome;
    // The function captures local variables by reference and `outcome` is read straight
    // afterwards, so record() has to run it before returning. An empty refusal means there is
    // nothing to tell the user.
    editHistory.record(
        [&] {
            outcome =
                PresetFileHandlers::loadPreset(presetManager, chosen, [this] { updatePresetDisplay(); });
        });
    if (outcome.refusal.isNotEmpty())
        showAlert(getLookAndFeel().createAlertWindow(
                      "Preset Not Loaded",
                      "\"" + chosen.getFileName() + "\" was not loaded: " + outcome.refusal +
                          ".\n\nYour settings are unchanged.",
                      "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, this),
                  {});
}

// Results other than 1 count as a no, so an existing preset is replaced only after a click on
// Replace or its equivalent.
void TaskbarComponent::askBeforeReplacing(const juce::File& existingFile, std::function<void(bool)> answer)
{
    // With two buttons the first one returns 1 and the last one 0.
    showAlert(getLookAndFeel().createAlertWindow(
                  "Replace Preset",
                  "There is already a preset called \"" + existingFile.getFileNameWithoutExtension() +
                      "\" in this folder.\n\nDo you want to replace it?",
                  "Replace", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2, this),
              [answer = std::move(answer)](int result) { answer(result == 1); });
}

void TaskbarComponent::showAlert(juce::AlertWindow* window, std::function<void(int)> onAnswer)
{
    // Owned here rather than by JUCE, so that it closes with the window; closed that way it answers
    // 0 once the taskbar is gone, and the safe pointer drops the answer. Answered, it closes at once.
    openAlert.reset(window);
    // The final `false` stops JUCE from deleting the window when it is dismissed; openAlert owns
    // it, and it would otherwise be deleted twice.
    openAlert->enterModalState(true,
                               juce::ModalCallbackFunction::create(
                                   [safeThis = juce::Component::SafePointer<TaskbarComponent>(this),
                                    onAnswer = std::move(onAnswer)](int result)
                                   {
                                       if (safeThis == nullptr)
                                           return;
                                       // The old alert goes before the answer is handled: if the
                                       // answer opened another alert, a reset afterwards would
                                       // destroy the new one.
                                       safeThis->openAlert.reset();
                                       if (onAnswer)
                                           onAnswer(result);
                                   }),
                               false);
}
