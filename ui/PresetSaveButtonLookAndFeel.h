#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The taskbar's save button: an invisible hit area over the save icon in the
    background art. The button still takes the mouse and shows its cursor.
*/
class PresetSaveButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override;

    /** The editor's horizontal scale (window width / 1920), kept in step with the other taskbar styles. */
    float windowRatio = 1.0f;
};
