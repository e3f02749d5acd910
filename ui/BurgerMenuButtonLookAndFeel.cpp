/*
 * Draws the menu by forwarding JUCE's look-and-feel callbacks to PlainPopupMenu.
 */
#include "BurgerMenuButtonLookAndFeel.h"

#include "PlainPopupMenu.h"

void BurgerMenuButtonLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    PlainPopupMenu::drawBackground(g, width, height);
}

void BurgerMenuButtonLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    bool isSeparator, bool, bool isHighlighted, bool, bool,
                                                    const juce::String& text, const juce::String&,
                                                    const juce::Drawable*, const juce::Colour*)
{
    // Only the separator flag, highlight and text are passed on, so ticks, shortcuts and icons do
    // not show. windowRatio is read at each draw.
    PlainPopupMenu::drawItem(g, area, isSeparator, isHighlighted, text, windowRatio);
}
