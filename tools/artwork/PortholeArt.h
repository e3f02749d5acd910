#pragma once

#include "ArtFont.h"
#include "ControlTable.h"

/**
    The logo, which is also the depth control: a diving porthole whose luminous arc and needle sink
    with the depth from frame 0 (the surface) to frame 127 (the abyss).

    The porthole itself never moves, so the background carries it at full resolution; the strip
    holds only the light of the arc and the needle, drawn as finely as the other controls so that
    the needle's edges stay sharp in the default window.
*/
class PortholeArt
{
public:
    explicit PortholeArt(const ArtFont& font) : font(font) {}

    /** Draws the fixed porthole (ring, bolts, glass, scale, caption) in design space. */
    void paintPorthole(juce::Graphics& g, const SliderSpec& entry) const;

    /** Draws the moving light of frame `frame` into `cell`, scaled to the cell's size. */
    static void paintFrame(juce::Image& cell, const SliderSpec& entry, int frame);

private:
    static void paintRing(juce::Graphics& g, juce::Point<float> centre, float radius);
    static void paintGlass(juce::Graphics& g, juce::Point<float> centre, float radius);
    static void paintScale(juce::Graphics& g, juce::Point<float> centre, float radius);
    static void paintArc(juce::Graphics& g, juce::Point<float> centre, float radius, float depth);
    static void paintNeedle(juce::Graphics& g, juce::Point<float> centre, float radius, float depth);

    const ArtFont& font;
};
