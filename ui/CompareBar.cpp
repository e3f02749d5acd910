/*
 * Wires four buttons to the edit history and the A/B slots and draws their state from a filmstrip
 * cell. A click acts on those objects and then calls updateCompareState, which compares a fresh
 * reading with the one last shown and repaints only on a difference. Painting uses that stored
 * reading, with the geometry from placeIn and the pictures from setImages.
 */
#include "CompareBar.h"

CompareBar::CompareBar(EditHistory& history, AbCompare& compare) : editHistory(history), abCompare(compare)
{
    // The buttons carry no text, so these titles are what a screen reader has to name them by.
    abButton.setTitle("Compare A/B");
    copyButton.setTitle("Copy to the other slot");
    undoButton.setTitle("Undo");
    redoButton.setTitle("Redo");
    undoButton.setTooltip("Undo (Ctrl+Z)");
    redoButton.setTooltip("Redo (Ctrl+Shift+Z)");

    abButton.onClick = [this] { switchSlots(); };
    copyButton.onClick = [this] { copyToOtherSlot(); };
    // Undo and redo move through the history, so unlike a switch or a copy they are not wrapped in
    // record().
    undoButton.onClick = [this]
    {
        editHistory.undo();
        updateCompareState();
    };
    redoButton.onClick = [this]
    {
        editHistory.redo();
        updateCompareState();
    };

    for (auto* button : {&abButton, &copyButton, &undoButton, &redoButton})
    {
        button->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(button);
    }

    // Nothing has been shown yet, so this call sets the enabled states and tooltips without
    // waiting for the editor's tick.
    updateCompareState();
}

std::unique_ptr<juce::AccessibilityHandler> CompareBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler(*this);
}

void CompareBar::placeIn(const TaskbarLayout::Pixels& strip)
{
    using Part = TaskbarLayout::Part;
    setBounds(strip.barBounds(TaskbarLayout::compareBar));
    artInStrip = strip.barArt(TaskbarLayout::compareBar);
    // Needs the bounds set above: a bar at (1500, 4) puts the strip's corner at (-1500, -4) in its
    // own coordinates.
    stripCorner = -getPosition();
    abButton.setBounds(strip.partAreaInBar(Part::abSwitch));
    copyButton.setBounds(strip.partAreaInBar(Part::copy));
    undoButton.setBounds(strip.partAreaInBar(Part::undo));
    redoButton.setBounds(strip.partAreaInBar(Part::redo));
}

void CompareBar::setImages(SharedImageSet::Handle newImages)
{
    if (newImages == images)
        return;
    images = std::move(newImages);
    repaint();
}

TaskbarLayout::CompareState CompareBar::currentCompareState() const
{
    return {abCompare.getActiveSlot() == AbCompare::Slot::b, editHistory.canUndo(), editHistory.canRedo()};
}

void CompareBar::updateCompareState()
{
    const auto state = currentCompareState();
    // An empty optional equals no state, so the first call gets past this.
    if (shownCompareState == state)
        return;

    shownCompareState = state;
    // A step that cannot be taken takes no click either.
    undoButton.setEnabled(state.canUndo);
    redoButton.setEnabled(state.canRedo);
    // With B playing, the tooltips read "A/B: B plays; click to hear A" and "Copy B to A".
    const auto playing = state.bPlays ? "B" : "A", other = state.bPlays ? "A" : "B";
    abButton.setDescription(juce::String(playing) + " plays");
    abButton.setTooltip("A/B: " + juce::String(playing) + " plays; click to hear " + other);
    copyButton.setTooltip("Copy " + juce::String(playing) + " to " + other);
    // Rounded outwards before the shift, so pixels the art only partly covers are repainted too:
    // art from x 1510.4 to 1580.2 becomes 1510 to 1581, or 10 to 81 in a bar at 1500.
    repaint(artInStrip.getSmallestIntegerContainer() + stripCorner);
}

void CompareBar::paint(juce::Graphics& g)
{
    if (images == nullptr || !shownCompareState.has_value())
        return;
    g.setOrigin(stripCorner); // see artInStrip
    FilmstripImageSet::drawCell(g, images->taskbarStates, TaskbarLayout::CompareState::count,
                                shownCompareState->index(), artInStrip);
}

void CompareBar::switchSlots()
{
    // The update comes last so that it sees the recorded step and whatever the callback changed.
    editHistory.record([this] { abCompare.switchSlots(); });
    if (onSlotsSwitched)
        onSlotsSwitched();
    updateCompareState();
}

// The active slot stays the same, so onSlotsSwitched is not called.
void CompareBar::copyToOtherSlot()
{
    editHistory.record([this] { abCompare.copyActiveToInactive(); });
    updateCompareState();
}
