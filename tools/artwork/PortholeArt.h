#pragma once

#include "ArtFont.h"
#include "SliderSpec.h"

/**
    The logo, which is also the depth control: a diving porthole whose luminous arc and needle sink
    with the depth from frame 0 (the surface) to frame 127 (the abyss).
*/
class PortholeArt
{
public:
    explicit PortholeArt(const ArtFont& font) : font(font) {}

    /** Draws frame `frame` of the logo control `spec` into `cell`, scaled to the cell's size. */
    void paintFrame(juce::Image& cell, const SliderSpec& spec, int frame) const;

private:
    void paintRing(juce::Graphics& g, juce::Point<float> centre, float radius) const;
    void paintGlass(juce::Graphics& g, juce::Point<float> centre, float radius, float depth) const;
    void paintScale(juce::Graphics& g, juce::Point<float> centre, float radius) const;
    void paintArc(juce::Graphics& g, juce::Point<float> centre, float radius, float depth) const;
    void paintNeedle(juce::Graphics& g, juce::Point<float> centre, float radius, float depth) const;

    const ArtFont& font;
};
