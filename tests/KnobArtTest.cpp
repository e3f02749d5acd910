#include "ArtworkTestSupport.h"
#include "ControlTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace
{
using Resolution = FilmstripImageSet::Resolution;

/** Where a rotary control's picture shows its value, as fractions of its radius: the lit arc runs
    along a ring, wrapped in a faint glow, and the pointer crosses an annulus nearer the centre that
    nothing else bright does (the knobs' pointer line, the porthole's needle). */
struct Dial
{
    float radius; // in design units, from the control's centre
    float ring, ringWidth;
    float pointerIn, pointerOut;

    /** Outside the arc and the pointer's dot on it, where only the arc's glow reaches. */
    float glow() const { return ring + ringWidth * 1.3f; }
};

Dial dialOf(const SliderSpec& entry)
{
    const auto shortSide = juce::jmin(entry.bounds.getWidth(), entry.bounds.getHeight());
    if (juce::String(entry.name) == "Logo")
        return {shortSide * 0.5f - 2.0f, 0.62f, 0.62f * 0.07f, 0.25f, 0.35f};
    return {shortSide * 0.5f, 0.84f, 0.075f, 0.45f, 0.55f};
}

/** The colour of a cell at a point between pixel centres, interpolated from the four around it. */
juce::Colour sample(const juce::Image& cell, juce::Point<float> at)
{
    const auto x = at.x - 0.5f, y = at.y - 0.5f;
    const auto x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    const auto fx = x - (float)x0, fy = y - (float)y0;
    const auto pixel = [&cell](int px, int py)
    {
        return cell.getPixelAt(juce::jlimit(0, cell.getWidth() - 1, px),
                               juce::jlimit(0, cell.getHeight() - 1, py));
    };
    return pixel(x0, y0)
        .interpolatedWith(pixel(x0 + 1, y0), fx)
        .interpolatedWith(pixel(x0, y0 + 1).interpolatedWith(pixel(x0 + 1, y0 + 1), fx), fy);
}

/** Reads angles off one cell: clockwise from 12 o'clock, in degrees, the seam at 6 o'clock. */
class DialReader
{
public:
    DialReader(const juce::Image& cell, const SliderSpec& entry)
        : cell(cell), dial(dialOf(entry)), pixelsPerUnit((float)cell.getHeight() / entry.bounds.getHeight()),
          centre(cell.getBounds().toFloat().getCentre())
    {
    }

    /** The pointer's direction: the mean direction of the whitish pixels in its annulus. */
    std::optional<float> pointerAngle() const
    {
        double sumSin = 0.0, sumCos = 0.0;
        for (float fraction = dial.pointerIn; fraction <= dial.pointerOut; fraction += 0.05f)
            for (int step = 0; step < steps; ++step)
            {
                const auto colour = at(angleOfStep(step), fraction);
                const auto whiteness =
                    juce::jmax(0, juce::jmin(colour.getRed(), colour.getGreen(), colour.getBlue()) - 150);
                const auto weight = whiteness * colour.getFloatAlpha();
                sumSin += weight * std::sin(juce::degreesToRadians(angleOfStep(step)));
                sumCos += weight * std::cos(juce::degreesToRadians(angleOfStep(step)));
            }
        if (sumSin == 0.0 && sumCos == 0.0)
            return std::nullopt;
        return (float)juce::radiansToDegrees(std::atan2(sumSin, sumCos));
    }

    /** The angles where the arc's unbroken run starts and ends, round caps included: along its centre
        line, where the pointer's dot adds to it, or through its glow, which nothing else touches. */
    std::optional<juce::Range<float>> litRun(bool throughGlow) const
    {
        const auto isLit = [throughGlow](juce::Colour colour)
        {
            if (throughGlow)
                return colour.getFloatAlpha() > 0.05f && colour.getGreen() > 150;
            return colour.getGreen() * colour.getFloatAlpha() > 110.0f;
        };
        std::optional<juce::Range<float>> run;
        for (int step = 0; step < steps; ++step)
        {
            const auto angle = angleOfStep(step);
            if (isLit(at(angle, throughGlow ? dial.glow() : dial.ring)))
                run = run ? run->withEnd(angle) : juce::Range<float>(angle, angle);
            else if (run)
                break;
        }
        return run;
    }

private:
    static constexpr int steps = 1440;

    /** From just after 6 o'clock round to it, so the sweep is never cut by the seam. */
    static float angleOfStep(int step) { return -180.0f + 360.0f * (float)step / (float)steps; }

    juce::Colour at(float degrees, float fraction) const
    {
        const auto radians = juce::degreesToRadians(degrees);
        const auto distance = dial.radius * fraction * pixelsPerUnit;
        return sample(cell, centre + juce::Point<float>(std::sin(radians), -std::cos(radians)) * distance);
    }

    const juce::Image& cell;
    Dial dial;
    float pixelsPerUnit;
    juce::Point<float> centre;
};
} // namespace

// A knob's lit arc and its pointer tell the same value: where the arc stops is where the pointer
// points, in every frame of every rotary control, at both resolutions. The arc's round end caps
// reach past the angle it was drawn to by as much at its end as at its start, so the cap is
// measured at the start of the sweep (where frame 0's pointer points) and taken off at the end.
// Read along the arc's centre line, the pointer's dot hides an arc a few degrees short; its glow
// has no dot and is read too.
TEST(KnobArt, TheLitArcEndsWhereThePointerPoints)
{
    const auto& entries = getSliderSpecs();
    for (const auto resolution : {Resolution::standard, Resolution::high})
        for (size_t control = 0; control < entries.size(); ++control)
        {
            if (entries[control].kind != SliderSpec::rotary)
                continue;
            const auto label =
                juce::String(entries[control].name) + (resolution == Resolution::high ? "@2x" : "");
            SCOPED_TRACE(label);
            const auto& quarters = builtImages(resolution).strips[control];

            const auto sweepStart = DialReader(cellOf(quarters, 0), entries[control]).pointerAngle();
            ASSERT_TRUE(sweepStart);
            float largestMiss = 0.0f;
            for (int frame = 1; frame < FilmstripImageSet::framesPerControl; ++frame)
            {
                const auto cell = cellOf(quarters, frame);
                const DialReader reader(cell, entries[control]);
                const auto pointer = reader.pointerAngle();
                ASSERT_TRUE(pointer) << "frame " << frame;
                for (const bool throughGlow : {false, true})
                {
                    const auto run = reader.litRun(throughGlow);
                    ASSERT_TRUE(run) << "frame " << frame;
                    const auto arcEnd = run->getEnd() - (*sweepStart - run->getStart());
                    EXPECT_NEAR(arcEnd, *pointer, 3.0f) << "frame " << frame << (throughGlow ? ", glow" : "");
                    largestMiss = juce::jmax(largestMiss, std::abs(arcEnd - *pointer));
                }
            }
            RecordProperty(label.toStdString(), juce::String(largestMiss, 2).toStdString());
        }
}
