/*
 * Paints the still picture behind the moving controls, in design units that one transform maps to
 * the image's pixels. Positions come from the slider table and TaskbarLayout, so the picture
 * follows the controls when these move, but several methods pick controls by fixed index and
 * depend on the table's order. paint runs the layers from back to front: water and light first,
 * then panels, deck and wells, then ticks, taskbar and text. Soft shadows and light go through
 * small blurred layers, and fixed random seeds make the picture repeatable.
 */
#include "BackgroundArt.h"

#include "ArtPalette.h"
#include "CompareBarArt.h"
#include "ControlArt.h"
#include "ControlLook.h"
#include "PortholeArt.h"
#include "SoftBlur.h"

#include <cmath>

namespace
{
// Depth in design units at which the caustics have faded to nothing; it also limits how many pixel
// rows are computed.
constexpr float kCausticDepth = 330.0f;

// The shadow goes down first, so that only its rim shows: moved down by 3 and grown by 2, it
// sticks out 2 units at the sides and 5 below, while its top edge lies 1 unit inside the bar.
void paintBar(juce::Graphics& g, const juce::Rectangle<float>& bar)
{
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(bar.translated(0.0f, 3.0f).expanded(2.0f), 10.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0b1a26), 0.0f, bar.getY(),
                                           juce::Colour(0xff040b13), 0.0f, bar.getBottom(), false));
    g.fillRoundedRectangle(bar, 9.0f);
    g.setColour(ArtPalette::cyan.withAlpha(0.3f));
    // Pulled in by half the line's width, so the 1-unit outline stays within the bar.
    g.drawRoundedRectangle(bar.reduced(0.5f), 9.0f, 1.0f);
}

/** A faint line at the left edge of each part in `parts`. */
void paintDividers(juce::Graphics& g, std::initializer_list<TaskbarLayout::Part> parts)
{
    g.setColour(ArtPalette::cyan.withAlpha(0.14f));
    for (const auto part : parts)
    {
        const auto area = TaskbarLayout::area(part);
        // Starts 8 units below the top and is 16 shorter than the part, which leaves 8 units free
        // at both ends.
        g.fillRect(area.getX(), area.getY() + 8.0f, 1.0f, area.getHeight() - 16.0f);
    }
}

// Scales the two axes separately, because width and height are rounded to whole pixels on their
// own and their ratios to the design size can differ slightly. The design then fills the image to
// its edges.
juce::AffineTransform designToImage(const juce::Image& image)
{
    return juce::AffineTransform::scale((float)image.getWidth() / BackgroundArt::designWidth,
                                        (float)image.getHeight() / BackgroundArt::designHeight);
}

/** Draws a soft layer at a quarter of the resolution, blurs it and lays it over the picture. */
template <typename Painter>
void paintSoftLayer(juce::Graphics& g, float blurDesignRadius, Painter&& paint)
{
    // The painter works in design units, as on the full picture, and the layer's own transform
    // shrinks its drawing. The layer's size does not depend on the output image, so both
    // resolutions get the same softness.
    constexpr float reduction = 0.25f;
    juce::Image layer(juce::Image::ARGB, juce::roundToInt(BackgroundArt::designWidth * reduction),
                      juce::roundToInt(BackgroundArt::designHeight * reduction), true);
    {
        // The inner scope ends this drawing context before the blur works on the layer's pixels.
        juce::Graphics lg(layer);
        lg.addTransform(juce::AffineTransform::scale(reduction));
        paint(lg);
    }
    // The radius shrinks with the layer: 28 design units become 7 layer pixels, which stretch back
    // to 28 when the layer is drawn.
    SoftBlur::apply(layer, blurDesignRadius * reduction);
    // Keeps the resampling quality from leaking into the caller's later drawing. The target
    // rectangle below is in design units, so `g` must already carry the design transform.
    juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(layer, {0.0f, 0.0f, BackgroundArt::designWidth, BackgroundArt::designHeight},
                juce::RectanglePlacement::stretchToFit);
}

/** The bright web of sunlight focused by surface waves: where two cells of a jittered point grid
    meet, the distances to the nearest and the second nearest point are almost equal. */
class CausticNet
{
public:
    // Puts one random point into each grid cell, row by row; ridge() relies on that order when it
    // computes an index. The seed fixes the net, so repeated runs give the same picture.
    CausticNet(float cellSize, juce::int64 seed) : cellSize(cellSize)
    {
        juce::Random random(seed);
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                points.push_back(
                    {((float)i + random.nextFloat()) * cellSize, ((float)j + random.nextFloat()) * cellSize});
    }

    /** 1 on a cell border, falling off over `width` design units; coordinates wrap around the grid. */
    float ridge(float x, float y, float width) const
    {
        // Searches the point's own cell and its eight neighbours, keeping the two smallest
        // distances.
        const int cx = (int)std::floor(x / cellSize), cy = (int)std::floor(y / cellSize);
        float first = 1.0e9f, second = 1.0e9f;
        for (int j = cy - 1; j <= cy + 1; ++j)
            for (int i = cx - 1; i <= cx + 1; ++i)
            {
                // The remainder of a negative number is negative in C++, hence the second step:
                // column -1 gives -1, then 39. The offset then moves that stored point 40 cells to
                // the left, next to column 0, so the net continues across the grid's edge without
                // a seam.
                const auto wrappedI = ((i % columns) + columns) % columns,
                           wrappedJ = ((j % rows) + rows) % rows;
                const auto offset =
                    juce::Point<float>((float)(i - wrappedI) * cellSize, (float)(j - wrappedJ) * cellSize);
                const auto d =
                    (points[(size_t)(wrappedJ * columns + wrappedI)] + offset).getDistanceFrom({x, y});
                if (d < first)
                {
                    // The former nearest point becomes the second nearest; overwriting it first
                    // would lose it.
                    second = first;
                    first = d;
                }
                else if (d < second)
                    second = d;
            }
        // Equal distances give 1. With a width of 3, distances of 20 and 23 give exp(-1), about
        // 0.37.
        return std::exp(-(second - first) / width);
    }

private:
    // The net repeats after this many cells: with cells of 64 units, after 2560 units across and
    // 1024 down.
    static constexpr int columns = 40, rows = 16;
    float cellSize;
    std::vector<juce::Point<float>> points;
};
} // namespace

// The panel behind controls 0 to 4 on the left or 11 to 15 on the right. The union is only a
// starting point, as all four edges are then set: sides and top from the first control, the bottom
// from the last one's label. The 82 units on top make room for the title that paintCaptions
// writes.
juce::Rectangle<float> BackgroundArt::glassPanel(bool right)
{
    const auto& entries = getSliderSpecs();
    const auto& first = entries[right ? 11 : 0];
    const auto& last = entries[right ? 15 : 4];
    return first.bounds.getUnion(last.getLabelBox())
        .withLeft(first.bounds.getX() - 40.0f)
        .withRight(first.bounds.getRight() + 40.0f)
        .withTop(first.bounds.getY() - 82.0f)
        .withBottom(last.getLabelBox().getBottom() + 10.0f);
}

// Takes its left edge from control 16 and its right edge from control 18, but top and bottom from
// control 16 alone, so it fits only while these controls stand in one row of equal height.
juce::Rectangle<float> BackgroundArt::consoleDeck()
{
    const auto& entries = getSliderSpecs();
    const auto left = entries[16].bounds.getX() - 46.0f, right = entries[18].bounds.getRight() + 46.0f;
    const auto top = entries[16].bounds.getY() - 28.0f,
               bottom = entries[16].getLabelBox().getBottom() + 22.0f;
    return {left, top, right - left, bottom - top};
}

// Order matters, as later layers cover earlier ones: the wells must precede the ticks that cross
// their rims, and panels and deck must precede the captions on them. The caustics get the image
// itself because they are computed pixel by pixel.
void BackgroundArt::paint(juce::Image& image) const
{
    juce::Graphics g(image);
    g.addTransform(designToImage(image));
    paintWater(g);
    paintCaustics(image);
    paintLightShafts(g);
    paintParticles(g);
    paintGlassPanels(g);
    paintConsoleDeck(g);
    paintKnobWells(g);
    PortholeArt(font).paintPorthole(g, getSliderSpecs()[5]);
    paintChoiceTicks(g);
    paintTaskbar(g);
    paintCaptions(g);
    paintWordmark(g);
}

// Lays a vertical gradient from surface to abyss, then darkens the edges. The vignette is radial;
// its second point only sets the radius, and the stop at 0.55 keeps the inner part of that radius
// clear.
void BackgroundArt::paintWater(juce::Graphics& g) const
{
    juce::ColourGradient ocean(ArtPalette::surfaceTeal, 0.0f, 0.0f, ArtPalette::abyss, 0.0f, designHeight,
                               false);
    ocean.addColour(0.38, ArtPalette::midWater);
    ocean.addColour(0.72, juce::Colour(0xff061429));
    g.setGradientFill(ocean);
    g.fillRect(0.0f, 0.0f, designWidth, designHeight);

    juce::ColourGradient vignette(juce::Colours::transparentBlack, designWidth * 0.5f, designHeight * 0.42f,
                                  juce::Colours::black.withAlpha(0.5f), 0.0f, designHeight * 1.05f, true);
    vignette.addColour(0.55, juce::Colours::transparentBlack);
    g.setGradientFill(vignette);
    g.fillRect(0.0f, 0.0f, designWidth, designHeight);
}

void BackgroundArt::paintCaustics(juce::Image& image) const
{
    const auto scale = (float)image.getWidth() / designWidth;
    // At a scale of 1.2 this is 396 rows. The cast rounds down, so y stays below kCausticDepth and
    // the base of the fade stays above 0.
    const int height = juce::jmin(image.getHeight(), (int)(kCausticDepth * scale));
    // Two nets with different cell sizes and seeds, so that their lines do not coincide.
    const CausticNet fine(64.0f, 0x0c4a5715), coarse(150.0f, 0x7e11a0);

    juce::Image light(juce::Image::ARGB, image.getWidth(), height, true);
    {
        juce::Image::BitmapData data(light, juce::Image::BitmapData::writeOnly);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < image.getWidth(); ++px)
            {
                const auto x = (float)px / scale, y = (float)py / scale;
                // Sine waves bend the straight sampling grid by up to 23 units sideways and 11
                // vertically, which makes the cell borders wavy. The factor 1.6 flattens the
                // cells: 64 units of net cover only 40 units of height.
                const auto wx = x + 14.0f * std::sin(y / 41.0f) + 9.0f * std::sin(y / 13.0f + x / 90.0f);
                const auto wy = y * 1.6f + 11.0f * std::sin(x / 57.0f);
                // The coarse net is sampled with the axes mixed, so its lines run in other
                // directions than the fine ones.
                const auto ridge = 0.7f * fine.ridge(wx, wy, 3.0f) +
                                   0.45f * coarse.ridge(wy * 0.8f + x, wx * 0.3f + y, 6.0f);
                // Squared, so the light dies quickly with depth: halfway down, at 165 units, a
                // quarter is left. Two full ridges at the surface add up to 1.15 and give an alpha
                // of about 0.48.
                const auto fade = std::pow(1.0f - y / kCausticDepth, 2.0f);
                const auto alpha = juce::jlimit(0.0f, 1.0f, ridge * fade * 0.42f);
                data.setPixelColour(px, py, ArtPalette::foam.withAlpha(alpha));
            }
    }
    // The radius follows the scale, so the lines look equally soft at both resolutions.
    SoftBlur::apply(light, 1.6f * scale);
    // A fresh context without the design transform: the light layer is already in image pixels and
    // must be drawn one to one.
    juce::Graphics g(image);
    g.drawImageAt(light, 0, 0);
}

void BackgroundArt::paintLightShafts(juce::Graphics& g) const
{
    paintSoftLayer(g, 36.0f,
                   [](juce::Graphics& layer)
                   {
                       // Top x, width at the top and at the bottom, slant, strength.
                       const float shafts[][5] = {{300.0f, 70.0f, 190.0f, 260.0f, 0.15f},
                                                  {640.0f, 40.0f, 120.0f, 210.0f, 0.11f},
                                                  {1060.0f, 90.0f, 230.0f, 170.0f, 0.14f},
                                                  {1480.0f, 50.0f, 150.0f, 130.0f, 0.07f},
                                                  {1760.0f, 60.0f, 170.0f, 90.0f, 0.06f}};
                       for (const auto& s : shafts)
                       {
                           juce::Path shaft;
                           // A shaft is a trapezium whose lower edge is shifted by the slant. The
                           // first one runs from 265 to 335 at the top and from 465 to 655 at the
                           // bottom. It starts above the picture, and its colour has faded out at
                           // 820, before the lower edge at 860, so neither end shows as a hard
                           // line.
                           shaft.startNewSubPath(s[0] - s[1] * 0.5f, -10.0f);
                           shaft.lineTo(s[0] + s[1] * 0.5f, -10.0f);
                           shaft.lineTo(s[0] + s[3] + s[2] * 0.5f, 860.0f);
                           shaft.lineTo(s[0] + s[3] - s[2] * 0.5f, 860.0f);
                           shaft.closeSubPath();
                           juce::ColourGradient fade(juce::Colour(0xffbff6ff).withAlpha(s[4]), 0.0f, 0.0f,
                                                     juce::Colour(0xffbff6ff).withAlpha(0.0f), 0.0f, 820.0f,
                                                     false);
                           layer.setGradientFill(fade);
                           layer.fillPath(shaft);
                       }
                   });
}

// Tells whether a point lies on or near something that must stay free of particles. Most areas
// follow the layout, but the rectangle from 150 to 670 across and 70 to 180 down is fixed, around
// the height where paintWordmark writes, and has to be changed by hand if the wordmark moves.
bool BackgroundArt::isQuiet(juce::Point<float> point) const
{
    const auto& entries = getSliderSpecs();
    const auto logo = entries[5].bounds;
    return glassPanel(false).expanded(30.0f).contains(point) ||
           glassPanel(true).expanded(30.0f).contains(point) ||
           consoleDeck().expanded(20.0f).contains(point) ||
           TaskbarLayout::strip.expanded(20.0f).contains(point) ||
           juce::Rectangle<float>(150.0f, 70.0f, 520.0f, 110.0f).contains(point) ||
           logo.getCentre().getDistanceFrom(point) < logo.getWidth() * 0.56f ||
           entries[5].getLabelBox().expanded(10.0f).contains(point);
}

void BackgroundArt::paintParticles(juce::Graphics& g) const
{
    // The fixed seed repeats the same particles on every run, provided the order of the random
    // draws below stays as it is.
    juce::Random random(0x51a7d0);
    for (int i = 0; i < 420; ++i)
    {
        const juce::Point<float> p{random.nextFloat() * designWidth, random.nextFloat() * designHeight};
        // Cubing favours small particles: a draw of 0.5 gives a size of 1.2, while sizes near the
        // limit of 4 are rare.
        const auto size = 0.8f + std::pow(random.nextFloat(), 3.0f) * 3.2f;
        const auto alpha = 0.06f + random.nextFloat() * 0.22f;
        // Skipped after the position, size and alpha draws but before the colour draw. Moving a
        // quiet area can therefore change the particles that follow, not only those inside it.
        if (isQuiet(p))
            continue;
        const auto colour = random.nextBool() ? ArtPalette::foam : ArtPalette::cyan;
        if (size > 2.6f)
        {
            // Larger particles get a halo. Its gradient ends at three times the size, exactly the
            // radius of the ellipse filled below, so the halo has no visible rim.
            g.setGradientFill(juce::ColourGradient(colour.withAlpha(alpha * 0.5f), p, colour.withAlpha(0.0f),
                                                   p.translated(size * 3.0f, 0.0f), true));
            g.fillEllipse(juce::Rectangle<float>(size * 6.0f, size * 6.0f).withCentre(p));
        }
        g.setColour(colour.withAlpha(alpha));
        g.fillEllipse(juce::Rectangle<float>(size, size).withCentre(p));
    }
}

void BackgroundArt::paintGlassPanels(juce::Graphics& g) const
{
    for (const bool right : {false, true})
    {
        // Copied into the lambda below, which draws the panel's shape 14 units lower as its
        // shadow. The shadow has to come before the pane that covers its middle.
        const auto panel = glassPanel(right);
        paintSoftLayer(g, 28.0f,
                       [panel](juce::Graphics& layer)
                       {
                           layer.setColour(juce::Colours::black.withAlpha(0.55f));
                           layer.fillRoundedRectangle(panel.translated(0.0f, 14.0f), 18.0f);
                       });

        juce::ColourGradient frost(ArtPalette::glassTop, panel.getX(), panel.getY(), ArtPalette::glassBottom,
                                   panel.getX(), panel.getBottom(), false);
        g.setGradientFill(frost);
        g.fillRoundedRectangle(panel, 18.0f);

        // A broad diagonal sheen, as on a real pane of glass.
        juce::ColourGradient sheen(juce::Colours::white.withAlpha(0.28f), panel.getX(), panel.getY(),
                                   juce::Colours::white.withAlpha(0.0f),
                                   panel.getX() + panel.getWidth() * 0.55f,
                                   panel.getY() + panel.getHeight() * 0.35f, false);
        g.setGradientFill(sheen);
        g.fillRoundedRectangle(panel, 18.0f);

        // The white line fills the outermost 2 units of the pane and the dark one the unit just
        // outside it. The corner radii change with the inset or outset, so the curves stay
        // parallel.
        g.setColour(juce::Colours::white.withAlpha(0.85f));
        g.drawRoundedRectangle(panel.reduced(1.0f), 17.0f, 2.0f);
        g.setColour(ArtPalette::midWater.withAlpha(0.5f));
        g.drawRoundedRectangle(panel.expanded(0.5f), 18.5f, 1.0f);

        const auto& entries = getSliderSpecs();
        // Starts at 1 because a separator lies above its control and the first control has the
        // title there instead. On the right side rows 1 to 4 are controls 12 to 15.
        for (int row = 1; row < 5; ++row)
        {
            const auto& entry = entries[(size_t)(right ? 11 + row : row)];
            const auto y = entry.bounds.getY() - 14.0f;
            // A dark line with a light one directly below it reads as a groove cut into the glass.
            g.setColour(ArtPalette::glassInk.withAlpha(0.12f));
            g.fillRect(entry.bounds.getX(), y, entry.bounds.getWidth(), 1.0f);
            g.setColour(juce::Colours::white.withAlpha(0.4f));
            g.fillRect(entry.bounds.getX(), y + 1.0f, entry.bounds.getWidth(), 1.0f);
        }
    }
}

void BackgroundArt::paintConsoleDeck(juce::Graphics& g) const
{
    // As with the glass panels, the blurred shadow goes down first and the deck is filled over it.
    // The inner outline is inset by 4 units and its radius is 4 smaller, which keeps it parallel
    // to the edge.
    const auto deck = consoleDeck();
    paintSoftLayer(g, 30.0f,
                   [deck](juce::Graphics& layer)
                   {
                       layer.setColour(juce::Colours::black.withAlpha(0.7f));
                       layer.fillRoundedRectangle(deck.translated(0.0f, 12.0f), 22.0f);
                   });
    juce::ColourGradient metal(juce::Colour(0xff0d1d29), deck.getX(), deck.getY(), ArtPalette::consoleDeep,
                               deck.getX(), deck.getBottom(), false);
    g.setGradientFill(metal);
    g.fillRoundedRectangle(deck, 22.0f);
    g.setColour(juce::Colour(0xff2f4a5a));
    g.drawRoundedRectangle(deck.reduced(0.5f), 22.0f, 1.0f);
    g.setColour(ArtPalette::cyan.withAlpha(0.18f));
    g.drawRoundedRectangle(deck.reduced(4.0f), 18.0f, 1.0f);
}

// Dark at the top and lighter at the bottom, so the discs look sunk into the console. A knob 100
// units wide gets a well of radius 53, which leaves a rim of 3 units around its bounds.
void BackgroundArt::paintKnobWells(juce::Graphics& g) const
{
    const auto& entries = getSliderSpecs();
    for (size_t i = 6; i <= 10; ++i)
    {
        const auto centre = entries[i].bounds.getCentre();
        const auto radius = entries[i].bounds.getWidth() * 0.53f;
        const auto well = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff01050a), well.getCentreX(), well.getY(),
                                               juce::Colour(0xff132836), well.getCentreX(), well.getBottom(),
                                               false));
        g.fillEllipse(well);
    }
}

// Marks the positions of controls that choose among fixed items; a count of 0 means no ticks.
// Positions come from the frame of each item through ControlArt's geometry, so that the marks line
// up with the thumb or pointer in that frame.
void BackgroundArt::paintChoiceTicks(juce::Graphics& g) const
{
    for (const auto& entry : getSliderSpecs())
    {
        const auto& look = ControlLook::of(entry);
        if (look.choiceItems == 0)
            continue;
        for (int item = 0; item < look.choiceItems; ++item)
        {
            const auto frame = look.frameOfItem(item);
            if (entry.kind == SliderSpec::linear)
            {
                const auto x = ControlArt::thumbCentre(entry, frame).x;
                g.setColour(ArtPalette::glassInkSoft);
                g.fillRoundedRectangle(x - 1.0f, entry.bounds.getY() - 7.0f, 2.0f, 6.0f, 1.0f);
                continue;
            }
            const auto angle = ControlArt::knobAngle(proportionOfFrame(frame));
            const auto radius = entry.bounds.getWidth() * 0.5f;
            // Angle 0 points up and grows clockwise, as y runs downwards: 0 gives (0, -1) and a
            // quarter turn gives (1, 0).
            const juce::Point<float> dir{std::sin(angle), -std::cos(angle)};
            const auto centre = entry.bounds.getCentre();
            g.setColour(ArtPalette::consoleInk);
            // For a knob 100 units wide the tick runs from 49 to 55 units from the centre, across
            // the rim of its well.
            g.drawLine({centre + dir * (radius * 0.98f), centre + dir * (radius * 1.1f)}, 2.5f);
        }
    }
}

// The two bars are filled first, since everything after them is drawn on top. Icons are centred in
// their TaskbarLayout areas, so they move with the layout.
void BackgroundArt::paintTaskbar(juce::Graphics& g) const
{
    using Part = TaskbarLayout::Part;
    paintBar(g, TaskbarLayout::presetBar);
    paintBar(g, TaskbarLayout::compareBar);

    const auto ink = ArtPalette::consoleInk;
    const auto burger = TaskbarLayout::area(Part::menu).getCentre();
    g.setColour(ink);
    for (int line = -1; line <= 1; ++line)
        g.fillRoundedRectangle(
            juce::Rectangle<float>(17.0f, 2.2f).withCentre(burger.translated(0.0f, line * 5.5f)), 1.1f);

    const auto save =
        juce::Rectangle<float>(15.0f, 15.0f).withCentre(TaskbarLayout::area(Part::save).getCentre());
    juce::Path disk;
    // A disk symbol in a 15-unit square with its upper right corner cut off by 3.5 units. The
    // filled block hangs from the top edge, and the outlined label ends on the bottom edge, as 8.5
    // and 6.5 add up to 15.
    disk.startNewSubPath(save.getX(), save.getY());
    disk.lineTo(save.getRight() - 3.5f, save.getY());
    disk.lineTo(save.getRight(), save.getY() + 3.5f);
    disk.lineTo(save.getRight(), save.getBottom());
    disk.lineTo(save.getX(), save.getBottom());
    disk.closeSubPath();
    g.strokePath(disk, juce::PathStrokeType(1.6f, juce::PathStrokeType::mitered));
    g.fillRect(save.getX() + 3.5f, save.getY(), 7.0f, 4.5f);
    g.drawRect(save.getX() + 3.0f, save.getY() + 8.5f, 9.0f, 6.5f, 1.4f);

    const auto field = TaskbarLayout::area(Part::presetName).reduced(2.0f, 5.0f);
    g.setColour(juce::Colour(0xff01050a));
    g.fillRoundedRectangle(field, 5.0f);
    g.setColour(juce::Colour(0xff1f3c4c));
    g.drawRoundedRectangle(field, 5.0f, 1.0f);

    for (const auto part : {Part::previous, Part::next})
    {
        const auto c = TaskbarLayout::area(part).getCentre();
        // Mirrors one shape for both arrows: with -1 the ends lie 3 units right of the centre and
        // the tip 3 units left, so the chevron points left.
        const auto dir = part == Part::previous ? -1.0f : 1.0f;
        juce::Path chevron;
        chevron.startNewSubPath(c.x - dir * 3.0f, c.y - 6.0f);
        chevron.lineTo(c.x + dir * 3.0f, c.y);
        chevron.lineTo(c.x - dir * 3.0f, c.y + 6.0f);
        g.setColour(ink);
        g.strokePath(chevron,
                     juce::PathStrokeType(2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    paintDividers(g, {Part::save, Part::previous, Part::copy, Part::undo});
    // Draws the compare bar's still parts over the bar painted above; its states are separate
    // pictures made with CompareBarArt::paintState.
    CompareBarArt(font).paintStill(g);
}

void BackgroundArt::paintCaptions(juce::Graphics& g) const
{
    const auto& entries = getSliderSpecs();
    for (const bool right : {false, true})
    {
        const auto& first = entries[right ? 11 : 0];
        // Starts 22 units below the panel's top and is 34 high. The accent line sits 2 units under
        // it and ends 61 units down, within the 82 units that glassPanel keeps free.
        const auto title =
            juce::Rectangle<float>(first.bounds.getX(), glassPanel(right).getY() + 22.0f, 300.0f, 34.0f);
        g.setColour(ArtPalette::glassInk);
        font.draw(g, right ? "SPACE" : "WAVES", title, 28.0f, 0.32f, juce::Justification::centredLeft);
        g.setColour(ArtPalette::deepCyan);
        g.fillRoundedRectangle(title.getX(), title.getBottom() + 2.0f, 36.0f, 3.0f, 1.5f);
    }

    for (const auto& entry : entries)
    {
        const auto caption = ControlLook::of(entry).caption.toUpperCase();
        if (entry.kind == SliderSpec::linear)
        {
            // The ground decides the ink: dark on the light glass, light on the dark console.
            const bool onGlass = !ControlArt::isConsoleFader(entry);
            g.setColour(onGlass ? ArtPalette::glassInk : ArtPalette::consoleInk);
            // The caption shares its row with the value label, so that label's width and a gap of
            // 8 units are taken off.
            const juce::Rectangle<float> row{entry.labelX, entry.labelY,
                                             entry.labelWidth - SliderSpec::linearLabelWidth - 8.0f,
                                             SliderSpec::labelHeight};
            font.draw(g, caption, row, 15.0f, 0.14f, juce::Justification::centredLeft);
        }
        else if (entry.bounds.getWidth() < 200.0f)
        {
            g.setColour(ArtPalette::consoleInk);
            // A band from 26 to 4 units above the knob, widened by 40 on both sides so that a
            // caption may be longer than the knob is wide. Rotaries of 200 units or more get no
            // caption here.
            const auto above =
                entry.bounds.withY(entry.bounds.getY() - 26.0f).withHeight(22.0f).expanded(40.0f, 0.0f);
            font.draw(g, caption, above, 14.0f, 0.16f, juce::Justification::centred);
        }
    }
}

void BackgroundArt::paintWordmark(juce::Graphics& g) const
{
    // The maker's name in the accent colour, the product's in white, on one line.
    const juce::String maker = "Ondrel ", product = "Zivirovudo Effects";
    constexpr float height = 40.0f;
    // Starts 40 units left of the first control, in line with the left edge of the left glass
    // panel.
    const auto area =
        juce::Rectangle<float>(getSliderSpecs()[0].bounds.getX() - 40.0f, 106.0f, 700.0f, 50.0f);
    // Measured with the same height and tracking as the drawing below; otherwise the second part
    // would overlap the first or leave a gap. The space at the end of `maker` belongs to the
    // measured text and separates the two.
    const auto makerWidth = font.withHeight(height, 0.02f).getStringWidthFloat(maker);
    g.setColour(ArtPalette::cyan);
    font.draw(g, maker, area, height, 0.02f, juce::Justification::centredLeft);
    g.setColour(ArtPalette::foam);
    font.draw(g, product, area.withTrimmedLeft(makerWidth), height, 0.02f, juce::Justification::centredLeft);
}
