#pragma once

#include "InvisibleButtonLookAndFeel.h"

/**
    The taskbar's menu button and the menu it opens: the button is an invisible hit area over the
    menu icon in the background art, and the menu is drawn in the plain white style of
    PlainPopupMenu, its text sized to the window.
*/
class BurgerMenuButtonLookAndFeel : public InvisibleButtonLookAndFeel
{
public:
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;

    /** The editor's horizontal scale (window width / 1920); sets the menu's text size. */
    float windowRatio = 1.0f;
};
