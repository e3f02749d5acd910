#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The taskbar's preset box: only the current preset's name is drawn, in white DM Sans over the name field
    of the background art, and the list it opens has the plain white menu style of the taskbar's
    other menu. Text sizes follow the window.
*/
class PresetDropdownLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override;

    /** Puts the name 5 pixels in from each side (no width below 0), white DM Sans, centred-left. */
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    /** The editor's horizontal scale (window width / 1920); sets the text sizes. */
    float windowRatio = 1.0f;
};
