/*
 * Turns each part of the preset strip into a rectangle, first in design units and then in pixels.
 * areaInStrip looks the part up in its bar's table; area shifts the result into the design space,
 * while Pixels scales and rounds it. barBounds joins a bar's art with its rounded parts, and
 * partAreaInBar measures from there.
 */
#include "TaskbarLayout.h"

#include <array>

namespace
{
// The preset bar's parts, laid out in units of a 524.4-wide bar.
constexpr float kPresetBarUnits = 524.4f;
constexpr std::array<juce::Range<float>, 5> kPresetBarParts{
    {{0.0f, 45.6f}, {45.7f, 81.7f}, {81.7f, 443.5f}, {443.4f, 484.7f}, {484.8f, 524.4f}}};

// The compare bar's parts, in design units from its left edge.
constexpr std::array<juce::Range<float>, 4> kCompareBarParts{
    {{0.0f, 62.0f}, {62.0f, 93.0f}, {93.0f, 124.0f}, {124.0f, 156.0f}}};
} // namespace

juce::Rectangle<float> TaskbarLayout::area(Part part)
{
    return areaInStrip(part).translated(strip.getX(), strip.getY());
}

juce::Rectangle<float> TaskbarLayout::areaInStrip(Part part)
{
    if (part < abSwitch)
    {
        const auto scale = presetBar.getWidth() / kPresetBarUnits;
        const auto range = kPresetBarParts[(size_t)part];
        return {range.getStart() * scale, 0.0f, range.getLength() * scale, strip.getHeight()};
    }
    // Entries count from abSwitch, and a value past redo gets redo's entry. Undo is entry 2, so it
    // starts at 1179 - 753 + 93 = 519 units.
    const auto range = kCompareBarParts[(size_t)(juce::jmin((int)part, (int)redo) - abSwitch)];
    return {compareBar.getX() - strip.getX() + range.getStart(), 0.0f, range.getLength(), strip.getHeight()};
}

juce::Rectangle<float> TaskbarLayout::barOf(Part part)
{
    return part < abSwitch ? presetBar : compareBar;
}

TaskbarLayout::Pixels::Pixels(int stripWidth, int stripHeight) noexcept
    : scale(static_cast<float>(stripWidth) / strip.getWidth()), height(stripHeight)
{
}

juce::Rectangle<int> TaskbarLayout::Pixels::partArea(Part part) const noexcept
{
    const auto area = areaInStrip(part);
    // Position and width round separately, so the right edge can land a pixel off its own rounded
    // value.
    return {juce::roundToInt(area.getX() * scale), 0, juce::roundToInt(area.getWidth() * scale), height};
}

juce::Rectangle<float> TaskbarLayout::Pixels::barArt(juce::Rectangle<float> bar) const noexcept
{
    return {(bar.getX() - strip.getX()) * scale, 0.0f, bar.getWidth() * scale, static_cast<float>(height)};
}

juce::Rectangle<int> TaskbarLayout::Pixels::barBounds(juce::Rectangle<float> bar) const noexcept
{
    // Rounding can take a part's edge a pixel past its bar's art; the bar must not clip it.
    auto covered = barArt(bar).getSmallestIntegerContainer();
    for (int index = 0; index < numParts; ++index)
        if (const auto each = static_cast<Part>(index); barOf(each) == bar)
            covered = covered.getUnion(partArea(each));
    return covered;
}

juce::Rectangle<int> TaskbarLayout::Pixels::partAreaInBar(Part part) const noexcept
{
    // Both terms are whole pixels, so a bar placed at its barBounds puts the part exactly on
    // partArea.
    return partArea(part) - barBounds(barOf(part)).getPosition();
}
