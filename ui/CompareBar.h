#pragma once

#include "AbCompare.h"
#include "EditHistory.h"
#include "SharedImageSet.h"
#include "TaskbarLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/**
    The compare bar of the strip along the top of the editor: the A/B switch, a copy button that
    makes the other slot the sound that plays, and undo and redo buttons. They are invisible hit
    areas over the art; the bar draws its state (the slot that plays, whether undo and redo are
    available) from the editor's pictures.

    Every switch and copy is a step of the edit history.

    Everything here runs on the message thread.
*/
class CompareBar : public juce::Component
{
public:
    /** Both must outlive the bar. */
    CompareBar(EditHistory& history, AbCompare& compare);

    /** Called after a switch, which makes the other slot's preset the current one. */
    std::function<void()> onSlotsSwitched;

    /** The pictures the bar's states are drawn from; the editor hands over its own. */
    void setImages(SharedImageSet::Handle images);

    /** Shows the slot that plays and whether undo and redo are available, repainting the bar's
        picture when they changed: the editor calls it on every tick, as undo and redo from the
        keyboard, a host restore or another window may change them. */
    void updateCompareState();

    /** Plays the other A/B slot, as one step of the history. */
    void switchSlots();

    /** Makes the slot that is not playing the sound that plays, as one step of the history. */
    void copyToOtherSlot();

    /** Puts the bar over its art in `strip`, and each control over its own. */
    void placeIn(const TaskbarLayout::Pixels& strip);

    void paint(juce::Graphics& g) override;

private:
    /** A screen reader meets the controls, not the bar that holds them. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    TaskbarLayout::CompareState currentCompareState() const;

    EditHistory& editHistory;
    AbCompare& abCompare;
    SharedImageSet::Handle images;
    std::optional<TaskbarLayout::CompareState> shownCompareState; // none before the first update
    // The bar's art in the strip's pixels (it need not meet whole ones), and where the strip's
    // corner lies in the bar. The picture is drawn from that corner, as the strip's art is laid out,
    // so that it meets the very pixels it would if the strip drew it.
    juce::Rectangle<float> artInStrip;
    juce::Point<int> stripCorner;

    juce::TextButton abButton, copyButton, undoButton, redoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CompareBar)
};
