#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The taskbar's popup menus: black text on white, a thin black frame, a pale blue highlight,
    and no ticks, arrows, shortcuts or icons. The menu look-and-feels of the burger button and the
    preset box both draw through these, so their menus look alike.
*/
namespace PlainPopupMenu
{
/** Height of the item text at a window scale (window width / 1920): 16 at full size, never below 12. */
float textHeightFor(float windowRatio) noexcept;

/** Fills the menu white and frames it in black. */
void drawBackground(juce::Graphics& g, int width, int height);

/** Draws one item: a grey line for a separator (nothing when the item is too narrow for one), or
    the text in black DM Sans, centred-left with a 5-pixel margin each side, ellipsised when too long, over
    the highlight colour when the item is highlighted.
*/
void drawItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isHighlighted,
              const juce::String& text, float windowRatio);

/** The highlight behind the item under the pointer: light blue at 30 % opacity. */
constexpr juce::uint32 kHighlightColour = 0x4CADD8E6;
} // namespace PlainPopupMenu
