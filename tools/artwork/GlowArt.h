#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The glow overlay: a bioluminescent haze, strongest around the porthole, that the editor fades in
    with the output level over the glow's design rectangle.
*/
class GlowArt
{
public:
    /** Draws the haze into `image`, which covers the glow's design rectangle. */
    static void paint(juce::Image& image);
};
