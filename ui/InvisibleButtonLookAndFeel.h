#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The taskbar's buttons: invisible hit areas over the icons in the background art. A button still
    takes the mouse and shows its cursor.
*/
class InvisibleButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override;
};
