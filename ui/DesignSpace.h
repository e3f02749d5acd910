#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Maps the editor's 1920 x 1080 design space onto a window of a given size.

    The scale factors are computed in single precision, and an integer rectangle rounds each of its
    four products on its own, so a mapped width is not the difference of the mapped edges.
*/
struct DesignSpace
{
    static constexpr float designWidth = 1920.0f;
    static constexpr float designHeight = 1080.0f;

    /** The mapping for a window of `width` x `height` pixels. */
    DesignSpace(int width, int height) noexcept
        : sx((float)width / designWidth), sy((float)height / designHeight)
    {
    }

    /** A design rectangle in window coordinates, unrounded. */
    juce::Rectangle<float> map(const juce::Rectangle<float>& design) const noexcept
    {
        return {design.getX() * sx, design.getY() * sy, design.getWidth() * sx, design.getHeight() * sy};
    }

    /** A design rectangle in whole window pixels, each product rounded to the nearest integer. */
    juce::Rectangle<int> mapRounded(const juce::Rectangle<float>& design) const noexcept
    {
        return roundEach(map(design));
    }

    /** Rounds x, y, width and height each on its own (not the edges). */
    static juce::Rectangle<int> roundEach(const juce::Rectangle<float>& r) noexcept
    {
        return {juce::roundToInt(r.getX()), juce::roundToInt(r.getY()), juce::roundToInt(r.getWidth()),
                juce::roundToInt(r.getHeight())};
    }

    float sx, sy;
};
