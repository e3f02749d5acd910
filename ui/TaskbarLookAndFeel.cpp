/*
 * Leaves the buttons and the combo box unpainted, so what lies beneath shows through, and hands
 * popup menu painting to PlainPopupMenu. Menu items read windowRatio as they are painted, the
 * preset name when its label is positioned.
 */
#include "TaskbarLookAndFeel.h"

#include "EmbeddedFont.h"
#include "PlainPopupMenu.h"

namespace
{
constexpr int kTextInset = 5;
} // namespace

// The picture under the button is the whole look.
void TaskbarLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void TaskbarLookAndFeel::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) {}

void TaskbarLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    PlainPopupMenu::drawBackground(g, width, height);
}

void TaskbarLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool, bool isHighlighted, bool, bool,
                                           const juce::String& text, const juce::String&,
                                           const juce::Drawable*, const juce::Colour*)
{
    // The active, ticked and submenu flags, shortcut text, icon and colour are dropped here, so
    // items that differ only in these look alike.
    PlainPopupMenu::drawItem(g, area, isSeparator, isHighlighted, text, windowRatio);
}

// The name field in the background art is the box's whole look; only the label's text is drawn.
void TaskbarLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

void TaskbarLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // A 100-pixel box gives a label 90 wide from x = 5; an 8-pixel box gives 0 instead of -2.
    label.setBounds(kTextInset, 0, juce::jmax(0, box.getWidth() - 2 * kTextInset), box.getHeight());
    // The font is stored in the label, so a new windowRatio needs another layout of the box to
    // reach the name.
    label.setFont(EmbeddedFont::withHeight(PlainPopupMenu::textHeightFor(windowRatio)));
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setMouseCursor(juce::MouseCursor::PointingHandCursor);
}
