/*
 * Draws a round gauge in two parts: a fixed porthole for the background, and the lit arc and
 * needle for each frame of the strip. Both parts take their centre and radius from gaugeOf and
 * their angles from ControlArt::knobAngle, which is what makes the moving light line up with the
 * still track and scale. Later layers cover earlier ones, so the painting order matters.
 */
#include "PortholeArt.h"

#include "ArtPalette.h"
#include "ControlArt.h"
#include "ControlLook.h"

#include <cmath>

namespace
{
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float angle)
{
    // The angle runs clockwise from the top, as in addCentredArc: a quarter turn gives the point
    // to the right of the centre.
    return centre + juce::Point<float>(std::sin(angle), -std::cos(angle)) * radius;
}

juce::Rectangle<float> circle(juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
}

void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc,
                 juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

namespace
{
/** The gauge's centre and outer radius in the control's own design units. */
std::pair<juce::Point<float>, float> gaugeOf(const SliderSpec& entry)
{
    const auto area = entry.bounds.withZeroOrigin();
    // The margin of 2 units keeps the outer edge of the ring off the edge of the control's bounds.
    return {area.getCentre(), juce::jmin(area.getWidth(), area.getHeight()) * 0.5f - 2.0f};
}

// Fractions of the gauge's radius. The still track and the lit arc share the first, so they must
// change together; the needle's is smaller, so its tip stops short of the arc.
constexpr float kArcRadius = 0.62f, kNeedleRadius = 0.56f;
} // namespace

void PortholeArt::paintPorthole(juce::Graphics& g, const SliderSpec& entry) const
{
    juce::Graphics::ScopedSaveState state(g);
    // The background is drawn in the window's design space, so the origin moves to the control
    // here, and the saved state puts it back for whatever is drawn next.
    g.addTransform(juce::AffineTransform::translation(entry.bounds.getPosition()));
    const auto [centre, radius] = gaugeOf(entry);

    // From the outside in: the glass covers the middle of the bezel, and the scale lies on the
    // glass.
    paintRing(g, centre, radius);
    paintGlass(g, centre, radius * 0.78f);
    paintScale(g, centre, radius * 0.74f);
    // The unlit track has the same radius and width (0.07 of that radius) as the arc of paintArc,
    // which covers it as the depth grows.
    g.setColour(juce::Colour(0xff0f2a38));
    strokeArc(g, centre, radius * kArcRadius, ControlArt::knobAngle(0.0f), ControlArt::knobAngle(1.0f),
              radius * kArcRadius * 0.07f);

    g.setColour(ArtPalette::consoleInk);
    // The caption's box runs from 0.38 to 0.52 of the radius below the centre. That is level with
    // the ends of the arc, at about 0.44, so the text sits in the gap of the sweep.
    font.draw(g, "DEPTH", circle(centre, radius).withTrimmedTop(radius * 1.38f).withHeight(radius * 0.14f),
              radius * 0.105f, 0.22f, juce::Justification::centred);
}

void PortholeArt::paintFrame(juce::Image& cell, const SliderSpec& entry, int frame)
{
    juce::Graphics g(cell);
    g.addTransform(juce::AffineTransform::scale((float)cell.getWidth() / entry.bounds.getWidth(),
                                                (float)cell.getHeight() / entry.bounds.getHeight()));
    const auto [centre, radius] = gaugeOf(entry);
    const auto depth = proportionOfFrame(frame);
    // The needle comes second so that it lies over the arc's halo.
    paintArc(g, centre, radius * kArcRadius, depth);
    paintNeedle(g, centre, radius * kNeedleRadius, depth);
}

void PortholeArt::paintRing(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto outer = circle(centre, radius);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff8fa7b1), outer.getX(), outer.getY(),
                                           juce::Colour(0xff1a2a35), outer.getRight(), outer.getBottom(),
                                           false));
    g.fillEllipse(outer);
    g.setColour(juce::Colour(0xff0a141c));
    g.drawEllipse(outer.reduced(0.75f), 1.5f);

    // This gradient runs from dark to light, the reverse of the outer ring's, so the bezel looks
    // sunk into the ring.
    const auto bezel = circle(centre, radius * 0.84f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff16232d), bezel.getX(), bezel.getY(),
                                           juce::Colour(0xff6f8893), bezel.getRight(), bezel.getBottom(),
                                           false));
    g.fillEllipse(bezel);

    for (int bolt = 0; bolt < 8; ++bolt)
    {
        // The half step puts the bolts at 22.5, 67.5 degrees and so on, with none at the very top.
        // They span 0.88 to 0.96 of the radius, inside the metal band between the bezel and the
        // outer edge.
        const auto angle = juce::MathConstants<float>::twoPi * ((float)bolt + 0.5f) / 8.0f;
        const auto head = circle(onCircle(centre, radius * 0.92f, angle), radius * 0.04f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd6e2e7), head.getX(), head.getY(),
                                               juce::Colour(0xff2b3d48), head.getRight(), head.getBottom(),
                                               false));
        g.fillEllipse(head);
        g.setColour(juce::Colour(0xff0a141c).withAlpha(0.7f));
        g.drawEllipse(head, 1.0f);
    }
}

void PortholeArt::paintGlass(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto glass = circle(centre, radius);
    const auto water = ArtPalette::surfaceTeal.interpolatedWith(ArtPalette::abyss, 0.55f);
    // The light spot sits 0.3 of the radius above the centre and the gradient ends at the bottom
    // edge, 1.3 radii away. The top edge is only 0.7 away, about 54 percent along, so it stays
    // lighter than the bottom.
    juce::ColourGradient fill(water.brighter(0.35f), centre.x, centre.y - radius * 0.3f,
                              ArtPalette::abyss.darker(0.4f), centre.x, centre.y + radius, true);
    g.setGradientFill(fill);
    g.fillEllipse(glass);

    juce::Path reflection;
    // From about -72 to -20 degrees, which places the reflection at the upper left.
    reflection.addCentredArc(centre.x, centre.y, radius * 0.86f, radius * 0.86f, 0.0f, -1.25f, -0.35f, true);
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    g.strokePath(reflection, juce::PathStrokeType(radius * 0.06f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    g.setColour(juce::Colour(0xff02070d));
    g.drawEllipse(glass, radius * 0.025f);
}

void PortholeArt::paintScale(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // Both ends are included, which makes 41 ticks, 6.75 degrees apart; every fourth one is
    // longer, thicker and brighter.
    for (int tick = 0; tick <= 40; ++tick)
    {
        const bool major = tick % 4 == 0;
        const auto angle = ControlArt::knobAngle((float)tick / 40.0f);
        g.setColour(ArtPalette::consoleInk.withAlpha(major ? 0.85f : 0.4f));
        g.drawLine(
            {onCircle(centre, radius * (major ? 0.9f : 0.94f), angle), onCircle(centre, radius, angle)},
            radius * (major ? 0.018f : 0.01f));
    }
}

void PortholeArt::paintArc(juce::Graphics& g, juce::Point<float> centre, float radius, float depth)
{
    const auto start = ControlArt::knobAngle(0.0f);
    const auto angle = ControlArt::knobAngle(depth);
    const auto width = radius * 0.07f;

    for (int layer = 4; layer >= 1; --layer)
    {
        g.setColour(ArtPalette::cyan.withAlpha(0.07f));
        // The halo is 4.2 times the arc's width at the widest and 1.8 at the narrowest, built up
        // from the same faint colour.
        strokeArc(g, centre, radius, start, angle, width * (1.0f + (float)layer * 0.8f));
    }
    // The gradient follows the straight line from the arc's start to its tip, so it is worked out
    // again for each depth and its bright end moves with the tip.
    g.setGradientFill(juce::ColourGradient(ArtPalette::deepCyan, onCircle(centre, radius, start),
                                           ArtPalette::cyan, onCircle(centre, radius, angle), false));
    strokeArc(g, centre, radius, start, angle, width);
    g.setColour(ArtPalette::foam);
    g.fillEllipse(circle(onCircle(centre, radius, angle), width * 0.75f));
}

void PortholeArt::paintNeedle(juce::Graphics& g, juce::Point<float> centre, float radius, float depth)
{
    const auto angle = ControlArt::knobAngle(depth);
    juce::Path needle;
    // The needle is built pointing up with its pivot at the origin, then turned and only then
    // moved to the centre. Moving it first would swing it around the cell's corner instead.
    needle.addTriangle(-radius * 0.035f, 0.0f, radius * 0.035f, 0.0f, 0.0f, -radius);
    needle.addEllipse(-radius * 0.035f, -radius * 0.035f, radius * 0.07f, radius * 0.07f);
    needle.applyTransform(juce::AffineTransform::rotation(angle).translated(centre));
    g.setColour(ArtPalette::cyan.withAlpha(0.25f));
    // The stroke straddles the outline; the fill that follows covers its inner half and leaves a
    // thin glow outside.
    g.strokePath(needle, juce::PathStrokeType(radius * 0.03f));
    g.setColour(ArtPalette::foam);
    g.fillPath(needle);

    const auto hub = circle(centre, radius * 0.1f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffc9d8de), hub.getX(), hub.getY(),
                                           juce::Colour(0xff24363f), hub.getRight(), hub.getBottom(), false));
    g.fillEllipse(hub);
}
