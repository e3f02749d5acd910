/*
 * Renders one animation frame of a slider or knob into its own image cell. paintFrame scales the
 * context so that the painters can work in the control's design units from a zero origin, then
 * picks the knob, fader or glass-row painter. The proportion frame / 127 drives the moving parts.
 * The geometry helpers use two spaces: travel and thumbCentre answer in design space, while
 * layoutOf and filledRange subtract the control's position for painting.
 */
#include "ControlArt.h"

#include "ArtPalette.h"

#include <cmath>
#include <vector>

namespace
{
// Three quarters of a turn: 1.5 pi is 270 degrees. knobAngle centres it on the top, which leaves a
// 90 degree gap at the bottom.
constexpr float kSweepRadians = juce::MathConstants<float>::pi * 1.5f;

juce::Rectangle<float> localBounds(const SliderSpec& entry)
{
    return entry.bounds.withZeroOrigin();
}

/** A horizontal bar of the given thickness centred on y, between two x positions. */
juce::Rectangle<float> bar(juce::Range<float> xs, float centreY, float thickness)
{
    return {xs.getStart(), centreY - thickness * 0.5f, xs.getLength(), thickness};
}

// Angles are in radians, clockwise from the top, as addCentredArc takes them. The rounded caps add
// half of `width` beyond each end of the arc.
void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc,
                 juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** A soft halo: the same shape drawn wider and fainter a few times. */
void glowArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    for (int layer = 3; layer >= 1; --layer)
    {
        // The layers are 3.7, 2.8 and 1.9 times the width. Where all three overlap they build up
        // to 1 - 0.91^3, about 0.25 alpha. The context's colour is changed here, so the caller has
        // to set its own again afterwards.
        g.setColour(ArtPalette::cyan.withAlpha(0.09f));
        strokeArc(g, centre, radius, from, to, width * (1.0f + (float)layer * 0.9f));
    }
}
} // namespace

void ControlArt::paintFrame(juce::Image& cell, const SliderSpec& entry, int frame)
{
    juce::Graphics g(cell);
    // Each axis has its own scale: a control 100 units wide in a 200 pixel cell is drawn at 2x
    // horizontally. The cell should keep the control's proportions, or circles turn into ellipses.
    g.addTransform(juce::AffineTransform::scale((float)cell.getWidth() / entry.bounds.getWidth(),
                                                (float)cell.getHeight() / entry.bounds.getHeight()));
    if (entry.kind == SliderSpec::rotary)
        paintKnob(g, entry, frame);
    else if (isConsoleFader(entry))
        paintFader(g, entry, frame);
    else
        paintLinear(g, entry, frame);
}

bool ControlArt::isConsoleFader(const SliderSpec& entry)
{
    // A linear control exactly 30 units high still counts as a glass row. thumbSize asks the same
    // question, so moving a row across this limit changes its thumb, travel and shadow as well as
    // its painter.
    return entry.kind == SliderSpec::linear && entry.bounds.getHeight() > 30.0f;
}

juce::Point<float> ControlArt::thumbSize(const SliderSpec& entry)
{
    // Only the height matters: a fader 40 units high gets a cap of 18.4 by 34.4, a row 20 units
    // high a round thumb of 16.8.
    const auto h = entry.bounds.getHeight();
    if (isConsoleFader(entry))
        return {h * 0.46f, h * 0.86f};
    return {h * 0.84f, h * 0.84f};
}

juce::Range<float> ControlArt::travel(const SliderSpec& entry)
{
    // Half the thumb plus 2 units keeps the thumb's edge inside the bounds at both ends. For a 200
    // by 40 fader at x = 100 the inset is 9.2 + 2 = 11.2, so the centre travels from 111.2 to
    // 288.8.
    const auto inset = thumbSize(entry).x * 0.5f + 2.0f;
    return {entry.bounds.getX() + inset, entry.bounds.getRight() - inset};
}

juce::Point<float> ControlArt::thumbCentre(const SliderSpec& entry, int frame)
{
    // The frame is not clamped, so it must lie in 0..127 for the thumb to stay within its travel;
    // 127 lands exactly on the end.
    const auto range = travel(entry);
    return {range.getStart() + range.getLength() * proportionOfFrame(frame), entry.bounds.getCentreY()};
}

float ControlArt::knobAngle(float proportion)
{
    // A proportion of 0 gives -135 degrees (lower left), 0.5 gives 0 and 1 gives +135 (lower
    // right). PortholeArt places its scale, arc and needle with the same mapping, so a change here
    // turns them too.
    return -kSweepRadians * 0.5f + kSweepRadians * proportion;
}

juce::Range<float> ControlArt::filledRange(const SliderSpec& entry, int frame)
{
    const auto range = travel(entry) - entry.bounds.getX();
    const auto thumbX = range.getStart() + range.getLength() * proportionOfFrame(frame);
    // A bipolar fill grows from the middle to either side. No frame falls exactly on the middle:
    // 63 / 127 is 0.496 and 64 / 127 is 0.504, so a sliver of fill remains on one side.
    const auto origin =
        ControlLook::of(entry).bipolar ? range.getStart() + range.getLength() * 0.5f : range.getStart();
    // Left of the middle the thumb comes before the origin, so the two are sorted to keep the
    // range's start below its end.
    return {juce::jmin(origin, thumbX), juce::jmax(origin, thumbX)};
}

ControlArt::LinearLayout ControlArt::layoutOf(const SliderSpec& entry, int frame)
{
    // The values must follow the field order of LinearLayout, and the painters unpack them by
    // position too. Both x positions are moved from design space to the control's own origin.
    return {localBounds(entry).getCentreY(), thumbSize(entry), travel(entry) - entry.bounds.getX(),
            thumbCentre(entry, frame) - entry.bounds.getPosition()};
}

void ControlArt::paintLinear(juce::Graphics& g, const SliderSpec& entry, int frame)
{
    const auto [cy, thumb, range, centre] = layoutOf(entry, frame);
    const auto groove = bar({range.getStart() - 4.0f, range.getEnd() + 4.0f}, cy, 6.0f);

    // The white copy, one unit lower, goes first so that it shows as a light edge beneath the
    // translucent groove.
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.fillRoundedRectangle(groove.translated(0.0f, 1.0f), 3.0f);
    g.setColour(ArtPalette::glassInk.withAlpha(0.32f));
    g.fillRoundedRectangle(groove, 3.0f);

    // The fill ends under the thumb's centre, so the thumb has to be painted after it to hide that
    // end.
    const auto fill = bar(filledRange(entry, frame), cy, 6.0f);
    g.setGradientFill(juce::ColourGradient(ArtPalette::deepCyan, fill.getX(), cy, juce::Colour(0xff18b8cf),
                                           fill.getRight(), cy, false));
    g.fillRoundedRectangle(fill, 3.0f);

    const auto knob = juce::Rectangle<float>(thumb.x, thumb.y).withCentre(centre);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, knob.getCentreX(), knob.getY(),
                                           juce::Colour(0xffc4d9e1), knob.getCentreX(), knob.getBottom(),
                                           false));
    g.fillEllipse(knob);
    g.setColour(ArtPalette::glassInk.withAlpha(0.45f));
    g.drawEllipse(knob.reduced(0.5f), 1.0f);
    g.setColour(ArtPalette::deepCyan);
    g.fillEllipse(juce::Rectangle<float>(thumb.x * 0.32f, thumb.x * 0.32f).withCentre(centre));
}

void ControlArt::paintFader(juce::Graphics& g, const SliderSpec& entry, int frame)
{
    const auto [cy, thumb, range, centre] = layoutOf(entry, frame);
    const auto groove = bar({range.getStart() - 6.0f, range.getEnd() + 6.0f}, cy, 8.0f);

    g.setColour(ArtPalette::consoleDeep);
    g.fillRoundedRectangle(groove, 4.0f);
    g.setColour(juce::Colour(0xff2c4757));
    g.drawRoundedRectangle(groove.expanded(0.5f), 4.5f, 1.0f);

    const auto fill = bar(filledRange(entry, frame), cy, 8.0f);
    for (int layer = 3; layer >= 1; --layer)
    {
        // The corner radius grows by the same amount as the rectangle, 7.5, 5 and then 2.5 units,
        // so the halo's outline stays parallel to the fill's rounded ends.
        g.setColour(ArtPalette::cyan.withAlpha(0.08f));
        g.fillRoundedRectangle(fill.expanded((float)layer * 2.5f), 4.0f + (float)layer * 2.5f);
    }
    g.setGradientFill(juce::ColourGradient(ArtPalette::deepCyan, fill.getX(), cy, ArtPalette::cyan,
                                           fill.getRight(), cy, false));
    g.fillRoundedRectangle(fill, 4.0f);

    const auto cap = juce::Rectangle<float>(thumb.x, thumb.y).withCentre(centre);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe8f1f4), cap.getX(), cap.getY(),
                                           juce::Colour(0xff7d95a2), cap.getRight(), cap.getBottom(), false));
    g.fillRoundedRectangle(cap, 4.0f);
    g.setColour(juce::Colour(0xff0d1c26).withAlpha(0.8f));
    g.drawRoundedRectangle(cap.reduced(0.5f), 4.0f, 1.0f);
    g.setColour(ArtPalette::deepCyan);
    g.fillRoundedRectangle(cap.withSizeKeepingCentre(2.5f, cap.getHeight() * 0.62f), 1.2f);
}

void ControlArt::paintKnob(juce::Graphics& g, const SliderSpec& entry, int frame)
{
    const auto area = localBounds(entry);
    const auto centre = area.getCentre();
    // The smaller side decides, so the knob stays round and centred in bounds that are not square.
    // All the sizes below are fractions of this radius.
    const auto radius = juce::jmin(area.getWidth(), area.getHeight()) * 0.5f;
    const auto angle = knobAngle(proportionOfFrame(frame));
    const auto start = knobAngle(0.0f), end = knobAngle(1.0f);

    const auto ringRadius = radius * 0.84f, ringWidth = radius * 0.075f;
    g.setColour(juce::Colour(0xff14303f));
    strokeArc(g, centre, ringRadius, start, end, ringWidth);
    // At frame 0 the lit arc has no length, so only the dark ring is drawn. At its widest the halo
    // reaches 0.84 + 0.139 = 0.979 of the radius, which keeps it inside the control.
    if (frame > 0)
    {
        glowArc(g, centre, ringRadius, start, angle, ringWidth);
        // glowArc left its faint colour in the context, so the full one is set before the sharp
        // arc goes on top.
        g.setColour(ArtPalette::cyan);
        strokeArc(g, centre, ringRadius, start, angle, ringWidth);
    }

    const auto body = juce::Rectangle<float>(radius * 1.36f, radius * 1.36f).withCentre(centre);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3d5a6a), body.getX(), body.getY(),
                                           juce::Colour(0xff08121b), body.getRight(), body.getBottom(),
                                           false));
    g.fillEllipse(body);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.35f), body.getCentreX(),
                                           body.getY(), juce::Colours::transparentWhite, body.getCentreX(),
                                           body.getCentreY(), false));
    g.drawEllipse(body.reduced(0.75f), 1.5f);
    // The body's radius is 0.68 of the knob's and the cap's is 0.56, which leaves a rim of 0.12
    // around the cap. The pointer ends at 0.6, just over that rim.
    const auto cap = body.reduced(radius * 0.12f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1e3442), cap.getCentreX(), cap.getY(),
                                           juce::Colour(0xff0e1c26), cap.getCentreX(), cap.getBottom(),
                                           false));
    g.fillEllipse(cap);

    const auto& look = ControlLook::of(entry);
    // Five items single out the LFO shape, the only row in the look table with that count. Another
    // five-item choice would get the waveform as well.
    const bool showsShape = look.choiceItems == 5;
    // The picture's corners lie about 0.3 of the radius from the centre, so a pointer starting at
    // 0.42 stays clear of it.
    const auto inner = showsShape ? radius * 0.42f : radius * 0.16f;
    // Unit vector for an angle clockwise from the top, with y growing downwards: 0 gives (0, -1),
    // straight up.
    const auto tip = juce::Point<float>(std::sin(angle), -std::cos(angle));
    juce::Line<float> pointer(centre + tip * inner, centre + tip * (radius * 0.6f));
    g.setColour(ArtPalette::foam);
    g.drawLine(pointer, radius * 0.075f);
    g.setColour(ArtPalette::cyan.withAlpha(0.9f));
    g.fillEllipse(
        juce::Rectangle<float>(ringWidth * 1.6f, ringWidth * 1.6f).withCentre(centre + tip * ringRadius));

    if (showsShape)
        paintWaveform(g, juce::Rectangle<float>(radius * 0.5f, radius * 0.32f).withCentre(centre),
                      look.itemAtFrame(frame));
}

void ControlArt::paintWaveform(juce::Graphics& g, juce::Rectangle<float> area, int shape)
{
    // One period of each LFO shape, in the order of its items: sine, triangle, saw, square, random.
    static const std::array<std::vector<juce::Point<float>>, 5> outlines{{
        {},
        {{0.0f, 0.5f}, {0.25f, 0.0f}, {0.75f, 1.0f}, {1.0f, 0.5f}},
        {{0.0f, 1.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}},
        {{0.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}},
        {{0.0f, 0.6f},
         {0.2f, 0.6f},
         {0.2f, 0.1f},
         {0.4f, 0.1f},
         {0.4f, 0.85f},
         {0.6f, 0.85f},
         {0.6f, 0.3f},
         {0.8f, 0.3f},
         {0.8f, 0.7f},
         {1.0f, 0.7f}},
    }};
    // The clamp keeps an unexpected item inside the table of five outlines.
    const auto index = (size_t)juce::jlimit(0, 4, shape);
    const auto at = [area](float x, float y)
    { return juce::Point<float>(area.getX() + area.getWidth() * x, area.getY() + area.getHeight() * y); };

    juce::Path wave;
    // The sine has an empty entry in the table and is computed here; reading points[0] from that
    // entry would be out of range.
    if (index == 0)
    {
        wave.startNewSubPath(at(0.0f, 0.5f));
        for (int step = 1; step <= 24; ++step)
        {
            // y runs downwards from 0 to 1, hence the minus sign: at step 6, x is 0.25 and y is 0,
            // the crest.
            const auto x = (float)step / 24.0f;
            wave.lineTo(at(x, 0.5f - 0.5f * std::sin(x * juce::MathConstants<float>::twoPi)));
        }
    }
    else
    {
        const auto& points = outlines[index];
        wave.startNewSubPath(at(points[0].x, points[0].y));
        for (size_t i = 1; i < points.size(); ++i)
            wave.lineTo(at(points[i].x, points[i].y));
    }
    g.setColour(ArtPalette::cyan);
    g.strokePath(wave, juce::PathStrokeType(area.getHeight() * 0.16f, juce::PathStrokeType::mitered,
                                            juce::PathStrokeType::rounded));
}
