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
    const auto range = kCompareBarParts[(size_t)(juce::jmin((int)part, (int)redo) - abSwitch)];
    return {compareBar.getX() - strip.getX() + range.getStart(), 0.0f, range.getLength(), strip.getHeight()};
}
