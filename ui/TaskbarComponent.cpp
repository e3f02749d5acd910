#include "TaskbarComponent.h"

#include "PluginProcessor.h"
#include "PresetFileHandlers.h"

namespace
{
/** The taskbar's design size; the hit areas match the taskbar in the background art. */
constexpr float kDesignWidth = 524.4f;
constexpr float kDesignHeight = 43.7f;

struct HitArea
{
    float x, width;
};

constexpr HitArea kBurgerArea{0.0f, 45.6f};
constexpr HitArea kSaveArea{45.7f, 36.0f};
constexpr HitArea kPresetBoxArea{81.7f, 361.8f};
constexpr HitArea kPrevArea{443.4f, 41.3f};
constexpr HitArea kNextArea{484.8f, 39.6f};

juce::Rectangle<int> scaled(HitArea area, float sx, float sy)
{
    return {juce::roundToInt(area.x * sx), 0, juce::roundToInt(area.width * sx),
            juce::roundToInt(kDesignHeight * sy)};
}
} // namespace

TaskbarComponent::TaskbarComponent(TLOndrelUnderwaterEffectAudioProcessor& processor,
                                   juce::AudioProcessorValueTreeState&, const juce::File& userPresetFolder)
    : presetManager(std::make_unique<PresetManager>(processor, userPresetFolder))
{
    presetManager->syncWithStoredPresetIndex();

    confirmReplace = [this](const juce::File& existing, std::function<void(bool)> answer)
    { askBeforeReplacing(existing, std::move(answer)); };

    burgerLookAndFeel = std::make_unique<BurgerMenuButtonLookAndFeel>();
    buttonLookAndFeel = std::make_unique<InvisibleButtonLookAndFeel>();
    dropdownLookAndFeel = std::make_unique<PresetDropdownLookAndFeel>();
    burgerButton.setLookAndFeel(burgerLookAndFeel.get());
    saveButton.setLookAndFeel(buttonLookAndFeel.get());
    presetBox.setLookAndFeel(dropdownLookAndFeel.get());
    prevButton.setLookAndFeel(buttonLookAndFeel.get());
    nextButton.setLookAndFeel(buttonLookAndFeel.get());

    burgerButton.setTitle("Menu");
    saveButton.setTitle("Save preset");
    presetBox.setTitle("Preset");
    prevButton.setTitle("Previous preset");
    nextButton.setTitle("Next preset");

    burgerButton.onClick = [this] { showBurgerMenuDropdown(); };
    saveButton.onClick = [this] { onPresetSaveClicked(); };
    presetBox.onChange = [this] { handlePresetSelection(); };
    prevButton.onClick = [this] { selectPreviousPreset(); };
    nextButton.onClick = [this] { selectNextPreset(); };

    for (auto* control : getControls())
    {
        control->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(control);
    }

    updatePresetDisplay();
}

TaskbarComponent::~TaskbarComponent()
{
    for (auto* control : getControls())
        control->setLookAndFeel(nullptr);
}

std::array<juce::Component*, 5> TaskbarComponent::getControls() noexcept
{
    return {&burgerButton, &saveButton, &presetBox, &prevButton, &nextButton};
}

void TaskbarComponent::updatePresetDisplay()
{
    if (presetManager == nullptr)
        return;

    presetBox.clear(juce::dontSendNotification);
    int itemID = 1;
    for (const auto& preset : presetManager->factoryPresets)
        presetBox.addItem(preset.name, itemID++);

    if (presetManager->currentPresetIndex < 0)
        presetBox.setText(presetManager->currentPresetName, juce::dontSendNotification);
    else
        presetBox.setSelectedItemIndex(presetManager->currentPresetIndex, juce::dontSendNotification);
}

void TaskbarComponent::setWindowRatio(float ratio)
{
    burgerLookAndFeel->windowRatio = ratio;
    dropdownLookAndFeel->windowRatio = ratio;

    // The preset name is drawn at the new size once the window repaints.
    if (auto* window = getTopLevelComponent(); window != this)
        window->repaint();
}

void TaskbarComponent::resized()
{
    const auto sx = static_cast<float>(getWidth()) / kDesignWidth;
    const auto sy = static_cast<float>(getHeight()) / kDesignHeight;
    burgerButton.setBounds(scaled(kBurgerArea, sx, sy));
    saveButton.setBounds(scaled(kSaveArea, sx, sy));
    presetBox.setBounds(scaled(kPresetBoxArea, sx, sy));
    prevButton.setBounds(scaled(kPrevArea, sx, sy));
    nextButton.setBounds(scaled(kNextArea, sx, sy));
}

void TaskbarComponent::handlePresetSelection()
{
    // Only a pick from the list loads: the box also shows names that are not items (Default,
    // user presets), and those must not load the item that happened to be selected before.
    const auto position = presetBox.getSelectedItemIndex();
    if (position < 0 || presetBox.getItemText(position) != presetBox.getText())
        return;

    presetManager->loadFactoryPreset(position);
    updatePresetDisplay();
}

void TaskbarComponent::selectNextPreset()
{
    const auto current = presetManager->currentPresetIndex;
    const auto count = static_cast<int>(presetManager->factoryPresets.size());
    if (current < 0)
    {
        if (count > 0)
            presetManager->loadFactoryPreset(0);
    }
    else if (current < count - 1)
        presetManager->loadFactoryPreset(current + 1);
    else
        presetManager->loadDefaultPreset();

    updatePresetDisplay();
}

void TaskbarComponent::selectPreviousPreset()
{
    const auto current = presetManager->currentPresetIndex;
    if (current <= 0)
        presetManager->loadDefaultPreset();
    else
        presetManager->loadFactoryPreset(current - 1);

    updatePresetDisplay();
}

juce::PopupMenu TaskbarComponent::createMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(burgerLookAndFeel.get());
    menu.addItem(loadPresetItem, "Load Preset...");
    menu.addItem(resetToDefaultItem, "Reset to Default");
    menu.addSeparator();
    menu.addItem(midiLearnItem, "MIDI Learn...");
    menu.addItem(clearMidiMappingsItem, "Clear All MIDI Mappings");
    return menu;
}

void TaskbarComponent::showBurgerMenuDropdown()
{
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
        presetManager->loadDefaultPreset();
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

std::shared_ptr<juce::FileChooser> TaskbarComponent::createPresetChooser(const juce::String& title) const
{
    return std::make_shared<juce::FileChooser>(title, presetManager->presetFolder,
                                               "*" + presetManager->fileExtension);
}

void TaskbarComponent::onPresetSaveClicked()
{
    auto chooser = createPresetChooser("Save Preset");
    // The chooser lives in its own callback until the dialog closes; the taskbar may not.
    // Unlike a bare save dialog, this one asks before it lets the user replace an existing preset.
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [chooser, safeThis = juce::Component::SafePointer<TaskbarComponent>(this)](
                             const juce::FileChooser& finished)
                         {
                             if (safeThis != nullptr)
                                 safeThis->saveChosenFile(finished.getResult());
                         });
}

void TaskbarComponent::loadCustomPreset()
{
    auto chooser = createPresetChooser("Load Preset");
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [chooser, safeThis = juce::Component::SafePointer<TaskbarComponent>(this)](
                             const juce::FileChooser& finished)
                         {
                             if (safeThis != nullptr)
                                 safeThis->loadChosenFile(finished.getResult());
                         });
}

void TaskbarComponent::saveChosenFile(const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    // The dialog warned about the file it returned, not about the one the extension turns it into.
    const auto target = PresetFileHandlers::presetFileFor(*presetManager, chosen);
    if (target == chosen || !target.exists() || !confirmReplace)
    {
        savePresetFile(chosen);
        return;
    }

    confirmReplace(target,
                   [chosen, safeThis = juce::Component::SafePointer<TaskbarComponent>(this)](bool replace)
                   {
                       if (replace && safeThis != nullptr)
                           safeThis->savePresetFile(chosen);
                   });
}

void TaskbarComponent::savePresetFile(const juce::File& chosen)
{
    PresetFileHandlers::savePreset(*presetManager, chosen, [this] { updatePresetDisplay(); });
}

void TaskbarComponent::loadChosenFile(const juce::File& chosen)
{
    PresetFileHandlers::loadPreset(*presetManager, chosen, [this] { updatePresetDisplay(); });
}

void TaskbarComponent::askBeforeReplacing(const juce::File& existingFile, std::function<void(bool)> answer)
{
    const auto options =
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::WarningIcon)
            .withTitle("Replace Preset")
            .withMessage("There is already a preset called \"" + existingFile.getFileNameWithoutExtension() +
                         "\" in this folder.\n\nDo you want to replace it?")
            .withButton("Replace")
            .withButton("Cancel")
            .withAssociatedComponent(this);
    // With two buttons the first one returns 1 and the last one 0.
    juce::AlertWindow::showAsync(options, [answer = std::move(answer)](int result) { answer(result == 1); });
}
