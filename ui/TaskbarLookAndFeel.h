#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the preset strip along the top of the editor, set on the whole strip.

    The strip lies over the taskbar drawn in the background art, so its buttons and its preset box
    draw nothing of their own: they are hit areas that still take the mouse and show their cursor.
    Only the current preset's name is drawn, in white DM Sans over the art's name field. The menus
    both open (the menu button's and the preset list) have the plain white style of PlainPopupMenu.
    Text sizes follow the window.
*/
class TaskbarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override;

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
