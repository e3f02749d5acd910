/*
 * Draws the preset strip's compare bar in two layers that share the coordinates of TaskbarLayout.
 * The still layer paints the switch's dark field and the copy icon straight in design space. The
 * state layer maps design space onto a cell image, then paints the lit half of the switch, its
 * letters and the two history arrows. Both layers take the switch's place from the same helper, so
 * the lit half lands inside the dark field.
 */
#include "CompareBarArt.h"

#include "ArtPalette.h"

#include <tuple>

namespace
{
constexpr float kIconStroke = 1.6f;
constexpr float kArrowStroke = 2.2f;
// An arrow with no step to take is still there, so the bar keeps its shape, but reads as off.
constexpr float kUnavailableAlpha = 0.28f;
} // namespace

juce::Rectangle<float> CompareBarArt::switchField()
{
    return TaskbarLayout::area(TaskbarLayout::abSwitch).reduced(6.0f, 6.0f).translated(2.0f, 0.0f);
}

void CompareBarArt::paintStill(juce::Graphics& g) const
{
    const auto field = switchField();
    g.setColour(juce::Colour(0xff01050a));
    g.fillRoundedRectangle(field, 5.0f);
    g.setColour(juce::Colour(0xff1f3c4c));
    g.drawRoundedRectangle(field, 5.0f, 1.0f);

    // The copy icon: two sheets, the front one hiding the back one's corner.
    const auto centre = TaskbarLayout::area(TaskbarLayout::copy).getCentre();
    // The back sheet sits up and left of the part's centre, and the front one is the same size
    // moved 4.5 units down and right.
    const auto back = juce::Rectangle<float>(10.0f, 12.0f).withCentre(centre.translated(-2.0f, -2.0f));
    const auto front = back.translated(4.5f, 4.5f);
    g.setColour(ArtPalette::consoleInk);
    g.drawRoundedRectangle(back, 2.0f, kIconStroke);
    g.setColour(juce::Colour(0xff081520));
    // Grown by half a stroke, the fill reaches the outer edge of the front outline, so no line of
    // the back sheet shows through. It has to come after the back sheet and before the front
    // outline.
    g.fillRoundedRectangle(front.expanded(kIconStroke * 0.5f), 2.0f);
    g.setColour(ArtPalette::consoleInk);
    g.drawRoundedRectangle(front, 2.0f, kIconStroke);
}

void CompareBarArt::paintState(juce::Image& cell, TaskbarLayout::CompareState state) const
{
    const auto& bar = TaskbarLayout::compareBar;
    juce::Graphics g(cell);
    // The bar's corner moves to the origin first and the scaling follows, so the offset is in
    // design units. With a cell twice the bar's width, a point 10 units from the bar's left edge
    // lands at pixel 20.
    g.addTransform(
        juce::AffineTransform::translation(-bar.getX(), -bar.getY())
            .scaled((float)cell.getWidth() / bar.getWidth(), (float)cell.getHeight() / bar.getHeight()));
    paintSwitch(g, state.bPlays);
    paintHistoryArrow(g, TaskbarLayout::undo, state.canUndo);
    paintHistoryArrow(g, TaskbarLayout::redo, state.canRedo);
}

void CompareBarArt::paintSwitch(juce::Graphics& g, bool bPlays) const
{
    const auto field = switchField().reduced(2.0f);
    auto halves = field;
    // This cuts the left half off `halves`, so what remains there is the right half.
    const auto a = halves.removeFromLeft(field.getWidth() * 0.5f);
    const auto b = halves;
    const auto lit = bPlays ? b : a;

    g.setColour(ArtPalette::deepCyan.withAlpha(0.55f));
    g.fillRoundedRectangle(lit, 3.5f);
    g.setColour(ArtPalette::cyan.withAlpha(0.7f));
    // A one-unit stroke is centred on its path, so the half-unit inset keeps it inside the lit
    // half.
    g.drawRoundedRectangle(lit.reduced(0.5f), 3.5f, 1.0f);

    for (const auto& [letter, area, playing] : {std::tuple{"A", a, !bPlays}, std::tuple{"B", b, bPlays}})
    {
        g.setColour(playing ? ArtPalette::foam : ArtPalette::consoleInk.withAlpha(0.55f));
        font.draw(g, letter, area.translated(0.0f, 0.5f), 16.0f, 0.0f, juce::Justification::centred);
    }
}

void CompareBarArt::paintHistoryArrow(juce::Graphics& g, TaskbarLayout::Part part, bool available)
{
    // Undo's arrow: a hook that leaves to the right, turns down and comes back, its head pointing
    // left at the top; redo's is its mirror image.
    const auto c = TaskbarLayout::area(part).getCentre();
    // Each x offset below is multiplied by `dir`, so one set of numbers gives both arrows; a part
    // other than undo gets the redo shape.
    const auto dir = part == TaskbarLayout::undo ? 1.0f : -1.0f;
    juce::Path hook;
    hook.startNewSubPath(c.x - dir * 6.0f, c.y - 3.5f);
    hook.lineTo(c.x + dir * 1.5f, c.y - 3.5f);
    // Both control points lie 7.5 units out, but the curve itself only reaches 1.5 + 0.75 * 6 = 6
    // units, which matches the 6 units of the hook's start on the other side.
    hook.cubicTo(c.x + dir * 7.5f, c.y - 3.5f, c.x + dir * 7.5f, c.y + 5.5f, c.x + dir * 1.5f, c.y + 5.5f);
    hook.lineTo(c.x - dir * 3.0f, c.y + 5.5f);

    juce::Path head;
    head.startNewSubPath(c.x - dir * 2.5f, c.y - 7.5f);
    head.lineTo(c.x - dir * 6.5f, c.y - 3.5f);
    head.lineTo(c.x - dir * 2.5f, c.y + 0.5f);

    g.setColour(ArtPalette::consoleInk.withMultipliedAlpha(available ? 1.0f : kUnavailableAlpha));
    const juce::PathStrokeType stroke(kArrowStroke, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);
    g.strokePath(hook, stroke);
    g.strokePath(head, stroke);
}
