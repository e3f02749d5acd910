#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A fast, near-Gaussian blur: three box-filter passes in each direction. Its cost does not grow
    with the radius, which is what lets the generator soften full-window layers.
*/
class SoftBlur
{
public:
    /** Blurs an ARGB image in place; a radius below 1 pixel leaves it as it is. */
    static void apply(juce::Image& image, float radius);

private:
    static void blurLines(juce::Image::BitmapData& data, int boxRadius, bool horizontal);
};
