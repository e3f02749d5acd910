/*
 * Paints popup menus from plain rectangles, lines and text, keeping no state between calls. The
 * background has to be drawn before the items, since it fills everything white. Items take the
 * window's scale only for their text height; margins and the separator's inset stay fixed in
 * pixels.
 */
#include "PlainPopupMenu.h"

#include "EmbeddedFont.h"

namespace
{
constexpr float kFullSizeTextHeight = 16.0f;
// Smaller text is hard to read on any screen; the smaller windows keep it at this height.
constexpr float kSmallestTextHeight = 12.0f;
constexpr float kSeparatorInset = 2.0f;
constexpr int kTextMargin = 5;

void drawSeparator(juce::Graphics& g, const juce::Rectangle<int>& area)
{
    const auto left = static_cast<float>(area.getX()) + kSeparatorInset;
    const auto right = static_cast<float>(area.getRight()) - kSeparatorInset;
    // Items up to 4 pixels wide have no room between the two insets.
    if (left >= right)
        return;

    g.setColour(juce::Colours::grey);
    g.drawHorizontalLine(area.getY() + area.getHeight() / 2, left, right);
}
} // namespace

namespace PlainPopupMenu
{
float textHeightFor(float windowRatio) noexcept
{
    // A ratio of 0.75 gives exactly 12; at 0.5 the computed 8 is raised to 12.
    return juce::jmax(kSmallestTextHeight, kFullSizeTextHeight * windowRatio);
}

void drawBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    g.drawRect(juce::Rectangle<int>(0, 0, width, height).toFloat(), 1.0f);
}

void drawItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isHighlighted,
              const juce::String& text, float windowRatio)
{
    // Returning here means a separator shows neither highlight nor text.
    if (isSeparator)
    {
        drawSeparator(g, area);
        return;
    }

    if (isHighlighted)
    {
        // Filled before the text, which would otherwise be tinted by it.
        g.setColour(juce::Colour(kHighlightColour));
        g.fillRect(area);
    }

    g.setColour(juce::Colours::black);
    g.setFont(EmbeddedFont::withHeight(textHeightFor(windowRatio)));
    // A 100-pixel item leaves 90 for text; below 10 the width stops at 0 instead of going
    // negative.
    const auto textArea =
        area.withTrimmedLeft(kTextMargin).withWidth(juce::jmax(0, area.getWidth() - 2 * kTextMargin));
    g.drawText(text, textArea, juce::Justification::centredLeft, true);
}
} // namespace PlainPopupMenu
