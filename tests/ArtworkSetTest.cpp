#include "ArtworkTestSupport.h"
#include "ControlTable.h"
#include "TaskbarLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace
{
using Resolution = FilmstripImageSet::Resolution;

/** Every strip of a control has 32 whole cells and its four quarters agree in size. */
void expectStripLayout(const std::array<juce::Image, 4>& quarters, const juce::String& what)
{
    for (const auto& quarter : quarters)
    {
        ASSERT_TRUE(quarter.isValid()) << what;
        EXPECT_EQ(quarter.getWidth() % 32, 0) << what;
        EXPECT_EQ(quarter.getBounds(), quarters[0].getBounds()) << what;
    }
}

/** Every picture of a set is there and well laid out. */
void expectCompleteSet(const FilmstripImageSet& images)
{
    EXPECT_TRUE(images.baseImage.isValid());
    EXPECT_TRUE(images.glowImage.isValid());
    EXPECT_TRUE(images.taskbarStates.isValid());
    EXPECT_EQ(images.taskbarStates.getWidth() % TaskbarLayout::CompareState::count, 0);

    const auto& entries = getSliderSpecs();
    for (size_t i = 0; i < entries.size(); ++i)
        expectStripLayout(images.strips[i], entries[i].name);
    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
        expectStripLayout(images.shadowStrips[(size_t)shadow.control],
                          juce::String(entries[(size_t)shadow.control].name) + " shadow");
}

/** The PNG files under a folder, by their path inside it, with their sizes. */
std::map<juce::String, juce::int64> pngFiles(const juce::File& folder)
{
    std::map<juce::String, juce::int64> files;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*.png"))
        files[file.getRelativePathFrom(folder)] = file.getSize();
    return files;
}

/** Centre of what changed since frame 0, weighted by how much each pixel changed. */
std::optional<juce::Point<float>> changeCentroid(const juce::Image& first, const juce::Image& cell)
{
    double sumX = 0.0, sumY = 0.0, weight = 0.0;
    const juce::Image::BitmapData a(first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(cell, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < cell.getHeight(); ++y)
        for (int x = 0; x < cell.getWidth(); ++x)
        {
            const auto p = a.getPixelColour(x, y), q = b.getPixelColour(x, y);
            const double change = std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                                  std::abs(p.getBlue() - q.getBlue()) + std::abs(p.getAlpha() - q.getAlpha());
            sumX += change * (x + 0.5);
            sumY += change * (y + 0.5);
            weight += change;
        }
    if (weight < 1.0)
        return std::nullopt;
    return juce::Point<float>((float)(sumX / weight), (float)(sumY / weight));
}

/** Where a control's picture has moved to: the x of the change for a linear control, the angle
    of the change around the centre for a rotary one, clockwise from the top in degrees, with the
    bottom (outside the sweep) as the seam. */
float positionOfChange(const SliderSpec& entry, juce::Point<float> centroid, const juce::Image& cell)
{
    if (entry.kind == SliderSpec::linear)
        return centroid.x;
    const auto offset = centroid - cell.getBounds().toFloat().getCentre();
    auto degrees = juce::radiansToDegrees(std::atan2(offset.x, -offset.y));
    if (degrees < -135.0f)
        degrees += 360.0f;
    return degrees;
}
} // namespace

// 131 standard pictures and, for the background, the compare bar and the controls, 78
// high-resolution ones.
TEST(ArtworkSet, EveryBundleCarriesTheBuiltSetAtBothResolutions)
{
    const auto built = pngFiles(builtResourceFolder());
    EXPECT_EQ(built.size(), 209u);
    EXPECT_EQ(
        std::count_if(built.begin(), built.end(), [](auto& file) { return file.first.endsWith("@2x.png"); }),
        78);

    for (const auto* binary : {ONDREL_VST3_BINARY, ONDREL_LV2_BINARY, ONDREL_STANDALONE_BINARY})
    {
        SCOPED_TRACE(binary);
        ASSERT_TRUE(juce::File(binary).existsAsFile());
        EXPECT_TRUE(pngFiles(FilmstripImageSet::findResourceFolder(juce::File(binary))) == built);
    }
}

// At two physical pixels per logical one the default window is 2304 x 1294 pixels: the background
// and the controls' frames must be drawn about one picture pixel to one screen pixel, so the
// high-resolution pictures are the standard ones' size and more, and the porthole's light too.
TEST(ArtworkSet, TheHighResolutionSetIsCompleteAndSharper)
{
    const auto& standard = builtImages(Resolution::standard);
    const auto& high = builtImages(Resolution::high);
    expectCompleteSet(standard);
    expectCompleteSet(high);

    EXPECT_EQ(high.baseImage.getBounds(), juce::Rectangle<int>(2304, 1296));
    const auto& entries = getSliderSpecs();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto pixelsPerUnit = (float)high.strips[i][0].getHeight() / entries[i].bounds.getHeight();
        EXPECT_GE(pixelsPerUnit, juce::String(entries[i].name) == "Logo" ? 0.98f : 1.18f) << entries[i].name;
    }
    // Soft pictures have no edges to sharpen: both sets share the standard files.
    EXPECT_EQ(high.glowImage.getBounds(), standard.glowImage.getBounds());
    EXPECT_EQ(high.shadowStrips[17][2].getBounds(), standard.shadowStrips[17][2].getBounds());
}

// Frame 0 is the control's minimum and frame 127 its maximum: the thumb, the pointer or the lit
// arc must travel one way only, or the picture would contradict the value beside it.
TEST(ArtworkSet, EveryControlMovesOneWayFromFrame0To127)
{
    const auto& entries = getSliderSpecs();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(entries[i].name);
        const auto& quarters = builtImages().strips[i];
        const auto first = cellOf(quarters, 0);
        std::optional<float> start, previous;
        for (int frame = 1; frame < 128; ++frame)
        {
            const auto cell = cellOf(quarters, frame);
            const auto centroid = changeCentroid(first, cell);
            if (!centroid)
                continue;
            const auto position = positionOfChange(entries[i], *centroid, cell);
            if (previous)
            {
                EXPECT_GE(position, *previous - 0.05f) << "frame " << frame;
            }
            if (!start)
                start = position;
            previous = position;
        }
        ASSERT_TRUE(start && previous);
        const auto travel = entries[i].kind == SliderSpec::linear ? first.getWidth() * 0.3f : 60.0f;
        EXPECT_GT(*previous - *start, travel);
    }
}

TEST(ArtworkSet, ShadowsFollowTheirThumbs)
{
    const auto& entries = getSliderSpecs();
    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
    {
        SCOPED_TRACE(entries[(size_t)shadow.control].name);
        const auto& quarters = builtImages().shadowStrips[(size_t)shadow.control];
        const juce::Image transparent(juce::Image::ARGB, cellOf(quarters, 0).getWidth(),
                                      cellOf(quarters, 0).getHeight(), true);
        float previous = -1.0f;
        for (int frame = 0; frame < 128; ++frame)
        {
            const auto centroid = changeCentroid(transparent, cellOf(quarters, frame));
            ASSERT_TRUE(centroid) << "frame " << frame << " casts no shadow";
            EXPECT_GE(centroid->x, previous - 0.01f) << "frame " << frame;
            previous = centroid->x;
        }
    }
}

// Each state of the compare bar differs from its neighbours where that state shows and nowhere else:
// the lit letter in the switch, the bright or dim arrow on the undo or redo button.
TEST(ArtworkSet, TheCompareBarShowsEachStateOnItsOwnButton)
{
    using State = TaskbarLayout::CompareState;
    const std::pair<int, TaskbarLayout::Part> flags[] = {
        {4, TaskbarLayout::abSwitch}, {2, TaskbarLayout::undo}, {1, TaskbarLayout::redo}};
    for (const auto resolution : {Resolution::standard, Resolution::high})
    {
        const auto& strip = builtImages(resolution).taskbarStates;
        const auto cellWidth = strip.getWidth() / State::count;
        const auto cell = [&](int state) {
            return strip.getClippedImage({state * cellWidth, 0, cellWidth, strip.getHeight()});
        };
        const auto scale = (float)cellWidth / TaskbarLayout::compareBar.getWidth();

        for (int state = 0; state < State::count; ++state)
            for (const auto& [flag, part] : flags)
            {
                SCOPED_TRACE(juce::String(state) + " vs " + juce::String(state ^ flag));
                const auto centroid = changeCentroid(cell(state), cell(state ^ flag));
                ASSERT_TRUE(centroid.has_value());
                const auto area =
                    TaskbarLayout::area(part)
                        .translated(-TaskbarLayout::compareBar.getX(), -TaskbarLayout::compareBar.getY())
                        .transformedBy(juce::AffineTransform::scale(scale));
                EXPECT_TRUE(area.reduced(area.getWidth() * 0.2f, 0.0f).contains(*centroid));

                const auto outside = [&](int which)
                {
                    auto copy = cell(which).createCopy();
                    juce::Graphics g(copy);
                    g.setColour(juce::Colours::black);
                    g.fillRect(area.expanded(1.0f).getSmallestIntegerContainer());
                    return copy;
                };
                EXPECT_FALSE(changeCentroid(outside(state), outside(state ^ flag)).has_value());
            }
    }
}
