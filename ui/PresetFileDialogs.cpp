#include "PresetFileDialogs.h"

#include "PresetFileHandlers.h"

PresetFileDialogs::PresetFileDialogs(PresetManager& presets, EditHistory& history,
                                     juce::Component& ownerToUse)
    : presetManager(presets), editHistory(history), owner(ownerToUse)
{
    confirmReplace = [this](const juce::File& existing, std::function<void(bool)> answer)
    { askBeforeReplacing(existing, std::move(answer)); };
}

void PresetFileDialogs::launchPresetChooser(const juce::String& title, int flags,
                                            void (PresetFileDialogs::*handleChosen)(const juce::File&))
{
    // The default folder may not exist until the first save.
    const auto& folder = presetManager.presetFolder;
    chooser = std::make_unique<juce::FileChooser>(title,
                                                  folder.isDirectory() ? folder : folder.getParentDirectory(),
                                                  "*" + presetManager.fileExtension);
    chooser->launchAsync(flags, [this, handleChosen](const juce::FileChooser& finished)
                         { (this->*handleChosen)(finished.getResult()); });
}

void PresetFileDialogs::showSaveDialog()
{
    // A user who saves wants the preset folder: it is made now, so the dialog opens in it.
    presetManager.presetFolder.createDirectory();
    // Unlike a bare save dialog, this one asks before it lets the user replace an existing preset.
    launchPresetChooser("Save Preset",
                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                            juce::FileBrowserComponent::warnAboutOverwriting,
                        &PresetFileDialogs::saveChosenFile);
}

void PresetFileDialogs::showLoadDialog()
{
    launchPresetChooser("Load Preset",
                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                        &PresetFileDialogs::loadChosenFile);
}

void PresetFileDialogs::saveChosenFile(const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    // The dialog warned about the file it returned, not about the one the extension turns it into.
    const auto target = PresetFileHandlers::presetFileFor(presetManager, chosen);
    if (target == chosen || !target.exists() || !confirmReplace)
    {
        savePresetFile(chosen);
        return;
    }

    confirmReplace(target,
                   [chosen, weakThis = juce::WeakReference<PresetFileDialogs>(this)](bool replace)
                   {
                       if (replace && weakThis != nullptr)
                           weakThis->savePresetFile(chosen);
                   });
}

void PresetFileDialogs::savePresetFile(const juce::File& chosen)
{
    PresetFileHandlers::savePreset(presetManager, chosen, refreshDisplay);
}

void PresetFileDialogs::loadChosenFile(const juce::File& chosen)
{
    PresetFileHandlers::LoadOutcome outcome;
    editHistory.record([&]
                       { outcome = PresetFileHandlers::loadPreset(presetManager, chosen, refreshDisplay); });
    if (outcome.refusal.isNotEmpty())
        showAlert(owner.getLookAndFeel().createAlertWindow(
                      "Preset Not Loaded",
                      "\"" + chosen.getFileName() + "\" was not loaded: " + outcome.refusal +
                          ".\n\nYour settings are unchanged.",
                      "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, &owner),
                  {});
}

void PresetFileDialogs::askBeforeReplacing(const juce::File& existingFile, std::function<void(bool)> answer)
{
    // With two buttons the first one returns 1 and the last one 0.
    showAlert(owner.getLookAndFeel().createAlertWindow(
                  "Replace Preset",
                  "There is already a preset called \"" + existingFile.getFileNameWithoutExtension() +
                      "\" in this folder.\n\nDo you want to replace it?",
                  "Replace", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2, &owner),
              [answer = std::move(answer)](int result) { answer(result == 1); });
}

void PresetFileDialogs::showAlert(juce::AlertWindow* window, std::function<void(int)> onAnswer)
{
    // Owned here rather than by JUCE, so that it closes with the window; closed that way it answers
    // 0 once the dialogs are gone, and the weak reference drops the answer. Answered, it closes at
    // once.
    openAlert.reset(window);
    openAlert->enterModalState(true,
                               juce::ModalCallbackFunction::create(
                                   [weakThis = juce::WeakReference<PresetFileDialogs>(this),
                                    onAnswer = std::move(onAnswer)](int result)
                                   {
                                       if (weakThis == nullptr)
                                           return;
                                       weakThis->openAlert.reset();
                                       if (onAnswer)
                                           onAnswer(result);
                                   }),
                               false);
}
