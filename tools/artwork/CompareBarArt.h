#pragma once

#include "ArtFont.h"
#include "TaskbarLayout.h"

#include <juce_graphics/juce_graphics.h>

/**
    The preset strip's compare bar, in the style of the preset bar's icons. The background draws
    what never changes (the bar, the A/B switch's dark field, the copy icon); the pictures of the
    bar's states draw the rest: the switch with the playing slot's letter lit, and the undo and redo
    arrows, bright when there is a step to take and dim when there is none.
*/
class CompareBarArt
{
public:
    explicit CompareBarArt(const ArtFont& font) : font(font) {}

    /** Draws the parts of the bar that never change, in design space. */
    void paintStill(juce::Graphics& g) const;

    /** Draws `state` into `cell`, a transparent image covering the compare bar. */
    void paintState(juce::Image& cell, TaskbarLayout::CompareState state) const;

private:
    static juce::Rectangle<float> switchField();
    void paintSwitch(juce::Graphics& g, bool bPlays) const;
    static void paintHistoryArrow(juce::Graphics& g, TaskbarLayout::Part part, bool available);

    const ArtFont& font;
};
