#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Where the parts of the preset strip lie, in the 1920 x 1080 design space: the artwork draws them
    there and the taskbar puts its hit areas over them.

    The strip is two bars side by side: the preset bar (the menu, save, the preset's name, previous
    and next) centred over the depth control, and the compare bar to its right (the A/B switch,
    copy, undo and redo).
*/
class TaskbarLayout
{
public:
    enum Part
    {
        menu,
        save,
        presetName,
        previous,
        next,
        abSwitch,
        copy,
        undo,
        redo,
        numParts
    };

    inline static const juce::Rectangle<float> presetBar{753.0f, 113.0f, 414.0f, 37.0f};
    inline static const juce::Rectangle<float> compareBar{1179.0f, 113.0f, 156.0f, 37.0f};

    /** Both bars and the gap between them. */
    inline static const juce::Rectangle<float> strip = presetBar.getUnion(compareBar);

    /** The area of one part, the full height of its bar. */
    static juce::Rectangle<float> area(Part part);

    /** The same area from the strip's top left corner. */
    static juce::Rectangle<float> areaInStrip(Part part);

    /** The bar a part lies in: presetBar or compareBar. */
    static juce::Rectangle<float> barOf(Part part);

    /** The strip laid out at a size in pixels. Every edge is reckoned from the strip's top left
        corner, so that a part lands on the same pixels whether it is placed in the strip or in its
        bar: each bar lays out its own parts, and their hit areas still meet the art to the pixel. */
    class Pixels
    {
    public:
        Pixels(int stripWidth, int stripHeight) noexcept;

        /** A part's hit area in the strip: rounded, the strip's full height. */
        juce::Rectangle<int> partArea(Part part) const noexcept;

        /** A bar's art (presetBar or compareBar) in the strip, the strip's full height, unrounded. */
        juce::Rectangle<float> barArt(juce::Rectangle<float> bar) const noexcept;

        /** The bounds of a bar in the strip: all of its art and of its parts' hit areas. */
        juce::Rectangle<int> barBounds(juce::Rectangle<float> bar) const noexcept;

        /** A part's hit area from its bar's bounds. */
        juce::Rectangle<int> partAreaInBar(Part part) const noexcept;

    private:
        float scale; // pixels per design unit
        int height;
    };

    /** What the compare bar shows: the slot that plays and whether there is a step to undo or to
        redo. Its picture is a strip of one cell per state, in the order of index(). */
    struct CompareState
    {
        bool bPlays = false, canUndo = false, canRedo = false;

        static constexpr int count = 8;
        int index() const noexcept { return (bPlays ? 4 : 0) + (canUndo ? 2 : 0) + (canRedo ? 1 : 0); }
        static CompareState fromIndex(int index) noexcept
        {
            return {(index & 4) != 0, (index & 2) != 0, (index & 1) != 0};
        }
        bool operator==(const CompareState& other) const noexcept { return index() == other.index(); }
        bool operator!=(const CompareState& other) const noexcept { return index() != other.index(); }
    };
};
