#pragma once

#include "EditHistory.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The preset strip's file dialogs: "Save Preset" and "Load Preset", the question before a save
    replaces an existing preset, and the notice that names a file that was refused.

    It owns the open dialog and alert, so they close when it goes with the window; a dialog left
    open after its window would accept a save that nothing carries out. An answer that arrives
    after that is dropped.

    Everything here runs on the message thread.
*/
class PresetFileDialogs
{
public:
    /** Alerts are drawn with `owner`'s look-and-feel and centred over it. Every load is a step of
        `history`. All three must outlive the dialogs. */
    PresetFileDialogs(PresetManager& presets, EditHistory& history, juce::Component& owner);

    /** Shows the current preset; called once a chosen file was saved or loaded. */
    std::function<void()> refreshDisplay;

    /** Asks whether an existing preset file may be replaced, and answers through the callback
        (true = replace). Saving asks only when the file the dialog returned gets the ".ondl"
        extension added and that file exists, a case the dialog's own overwrite warning cannot
        see. By default an alert window with "Replace" and "Cancel" asks; it closes unanswered
        with the dialogs.
    */
    std::function<void(const juce::File& existingFile, std::function<void(bool replace)> answer)>
        confirmReplace;

    /** Opens the "Save Preset" dialog in the preset folder. */
    void showSaveDialog();

    /** Opens the "Load Preset" dialog in the preset folder. */
    void showLoadDialog();

    /** Saves to the file the save dialog returned (an empty path when it was cancelled). */
    void saveChosenFile(const juce::File& chosen);

    /** Loads the file the load dialog returned (an empty path when it was cancelled); a file that
        is refused is named in an alert with the reason, and changes nothing. */
    void loadChosenFile(const juce::File& chosen);

private:
    void savePresetFile(const juce::File& chosen);
    void askBeforeReplacing(const juce::File& existingFile, std::function<void(bool)> answer);
    /** Shows `window` (taking ownership) until it is answered, then closes it and passes on the
        answer: the number of the button pressed. */
    void showAlert(juce::AlertWindow* window, std::function<void(int)> onAnswer);
    void launchPresetChooser(const juce::String& title, int flags,
                             void (PresetFileDialogs::*handleChosen)(const juce::File&));

    PresetManager& presetManager;
    EditHistory& editHistory;
    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> openAlert;

    // Last, so that answers are dropped before the dialog and the alert close.
    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetFileDialogs)
    JUCE_DECLARE_NON_COPYABLE(PresetFileDialogs)
};
