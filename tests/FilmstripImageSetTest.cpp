#include "ControlTable.h"
#include "FilmstripDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <system_error>

namespace
{
/** A temporary plug-in layout: a bundle-like tree with the binary two levels below its root. */
class ResourceFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This only picks an unused name; the directory itself comes into being with binaryFolder,
        // whose missing parents are created along with it.
        root = juce::File::createTempFile("ondrel-resources");
        binaryFolder = root.getChildFile("Contents").getChildFile("x86_64-linux");
        ASSERT_TRUE(binaryFolder.createDirectory());
        executable = binaryFolder.getChildFile("plugin.so");
        ASSERT_TRUE(executable.create());
    }

    void TearDown() override { root.deleteRecursively(); }

    // Writes a transparent picture, of which only the size matters to the tests. The stream
    // appends to a file that already exists, so each path must be written once per test. A failed
    // assertion leaves this helper only, and the calling test runs on.
    static void writePng(const juce::File& file, int width, int height)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::PNGImageFormat png;
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(png.writeImageToStream(image, stream));
    }

    juce::File root, binaryFolder, executable;
};
} // namespace

// An LV2's binary sits at the root of its bundle, whose parent is the folder every plug-in shares
// (/usr/lib/lv2): a "Resources" folder there belongs to nobody in particular, so the folder beside
// the binary comes first. A VST3's binary has none beside it and finds its bundle's.
TEST_F(ResourceFolders, PreferTheOneBesideTheBinaryThenTheBundleResourcesThenTheBinaryFolder)
{
    // The folders are added from the lowest priority to the highest and none is removed, so each
    // new one has to win over those found before it. With no "Resources" anywhere, the binary's
    // own folder is the answer.
    EXPECT_EQ(FilmstripImageSet::findResourceFolder(executable), binaryFolder);

    const auto bundle = binaryFolder.getParentDirectory().getChildFile("Resources");
    ASSERT_TRUE(bundle.createDirectory());
    EXPECT_EQ(FilmstripImageSet::findResourceFolder(executable), bundle);

    const auto beside = binaryFolder.getChildFile("Resources");
    ASSERT_TRUE(beside.createDirectory());
    EXPECT_EQ(FilmstripImageSet::findResourceFolder(executable), beside);
}

TEST_F(ResourceFolders, LoadsWhatExistsAndLeavesTheRestNull)
{
    const auto folder = FilmstripImageSet::findResourceFolder(executable);
    writePng(folder.getChildFile("Ondrel_Base.png"), 192, 108);
    writePng(folder.getChildFile("Filmstrips/Knob_3_filmstrip_q4.png"), 320, 10);
    writePng(folder.getChildFile("Filmstrips/Slider_In_shadow_filmstrip_q2.png"), 64, 4);
    folder.getChildFile("Ondrel_Glow.png").replaceWithText("not a picture");

    const auto images = FilmstripDecoder::load(folder, FilmstripImageSet::Resolution::standard);

    EXPECT_EQ(images.baseImage.getWidth(), 192);
    EXPECT_TRUE(images.glowImage.isNull());
    EXPECT_EQ(images.strips[8][3].getWidth(), 320);
    EXPECT_TRUE(images.strips[8][0].isNull());
    EXPECT_EQ(images.shadowStrips[16][1].getWidth(), 64);
    EXPECT_TRUE(images.shadowStrips[5][1].isNull());
}

// Each resolution decodes its own files only; the high one falls back, picture by picture, to the
// standard file where its own is missing or unreadable.
TEST_F(ResourceFolders, EachResolutionReadsItsOwnFilesAndTheHighOneFallsBack)
{
    const auto folder = FilmstripImageSet::findResourceFolder(executable);
    writePng(folder.getChildFile("Ondrel_Base.png"), 192, 108);
    writePng(folder.getChildFile("Ondrel_Base@2x.png"), 384, 216);
    writePng(folder.getChildFile("Filmstrips/Knob_3_filmstrip_q4.png"), 320, 10);
    writePng(folder.getChildFile("Filmstrips/Knob_3_filmstrip_q1@2x.png"), 640, 20);
    writePng(folder.getChildFile("Filmstrips/Slider_In_shadow_filmstrip_q2.png"), 64, 4);
    folder.getChildFile("Filmstrips/Slider_In_shadow_filmstrip_q2@2x.png").replaceWithText("not a picture");

    using Resolution = FilmstripImageSet::Resolution;
    const struct
    {
        Resolution resolution;
        int baseWidth, knobQ1Width, knobQ4Width, shadowWidth;
    } cases[] = {{Resolution::standard, 192, 0, 320, 64}, {Resolution::high, 384, 640, 320, 64}};

    for (const auto& c : cases)
    {
        const auto images = FilmstripDecoder::load(folder, c.resolution);
        const auto widthOf = [](const juce::Image& image) { return image.isNull() ? 0 : image.getWidth(); };
        EXPECT_EQ(widthOf(images.baseImage), c.baseWidth);
        EXPECT_EQ(widthOf(images.strips[8][0]), c.knobQ1Width);
        EXPECT_EQ(widthOf(images.strips[8][3]), c.knobQ4Width);
        EXPECT_EQ(widthOf(images.shadowStrips[16][1]), c.shadowWidth);
        EXPECT_TRUE(images.glowImage.isNull());
    }
}

TEST(FilmstripResolution, HighAboveOnePointFourPhysicalPixelsPerLogicalOne)
{
    using Resolution = FilmstripImageSet::Resolution;
    // The limit itself still counts as standard: 1.4 stays below the switch and 1.5 is past it.
    const struct
    {
        float scale;
        Resolution expected;
    } cases[] = {{1.0f, Resolution::standard}, {1.25f, Resolution::standard}, {1.4f, Resolution::standard},
                 {1.5f, Resolution::high},     {2.0f, Resolution::high},      {3.0f, Resolution::high}};
    for (const auto& c : cases)
        EXPECT_EQ(FilmstripImageSet::resolutionFor(c.scale), c.expected) << c.scale;
    EXPECT_EQ(FilmstripImageSet::fileName("Knob_1_filmstrip_q2", Resolution::high),
              "Knob_1_filmstrip_q2@2x.png");
}

TEST(FilmstripTables, ShadowsBelongToTheLinearControls)
{
    const auto& entries = getSliderSpecs();
    const auto& shadows = FilmstripImageSet::getShadowStripSpecs();
    // Controls are addressed by position in this table, so two positions are pinned by name; a
    // reordered table would pair strips with the wrong controls.
    EXPECT_STREQ(entries[5].name, "Logo");
    EXPECT_STREQ(entries[18].name, "Slider_Out");
    for (const auto& shadow : shadows)
        EXPECT_EQ(entries[(size_t)shadow.control].kind, SliderSpec::linear) << shadow.control;
    EXPECT_EQ(shadows[12].bounds, juce::Rectangle<float>(1159.0f, 796.0f, 551.0f, 284.0f));
}

namespace
{
/** Four quarter strips of `cellWidth`-pixel cells, each cell one flat colour naming its frame. */
std::array<juce::Image, FilmstripImageSet::numQuarters> numberedStrips(int cellWidth)
{
    std::array<juce::Image, FilmstripImageSet::numQuarters> quarters;
    for (int q = 0; q < FilmstripImageSet::numQuarters; ++q)
    {
        quarters[(size_t)q] = juce::Image(juce::Image::ARGB, 32 * cellWidth, 3, true);
        juce::Graphics g(quarters[(size_t)q]);
        for (int cell = 0; cell < 32; ++cell)
        {
            // Red names the quarter and green the cell, and both fit a byte: at most 3 * 60 = 180
            // and 31 * 8 = 248. Frame 77 is cell 13 of quarter 2, so it shows red 120 and green
            // 104.
            g.setColour(juce::Colour((juce::uint8)(q * 60), (juce::uint8)(cell * 8), (juce::uint8)200));
            g.fillRect(cell * cellWidth, 0, cellWidth, 3);
        }
    }
    return quarters;
}

// Draws one frame on a canvas cleared to transparent, so an alpha of 0 in the result means that
// nothing was painted there. The pointer must lead to numQuarters images, of which some may be
// null.
juce::Image drawFrame(const juce::Image* quarters, int frame, juce::Rectangle<float> area, int width,
                      int height)
{
    juce::Image canvas(juce::Image::ARGB, width, height, true);
    juce::Graphics g(canvas);
    FilmstripImageSet::drawQ(g, quarters, frame, area);
    return canvas;
}
} // namespace

TEST(FilmstripDrawing, EachFrameComesFromItsQuarterAndCell)
{
    const auto quarters = numberedStrips(4);
    // The first and last frames, both sides of the step from quarter 0 to 1, and one in the
    // middle: 77 = 2 * 32 + 13.
    const struct
    {
        int frame, quarter, cell;
    } cases[] = {{0, 0, 0}, {31, 0, 31}, {32, 1, 0}, {127, 3, 31}, {77, 2, 13}};

    for (const auto& c : cases)
    {
        const auto canvas = drawFrame(quarters.data(), c.frame, {0.0f, 0.0f, 8.0f, 8.0f}, 8, 8);
        const auto expected =
            juce::Colour((juce::uint8)(c.quarter * 60), (juce::uint8)(c.cell * 8), (juce::uint8)200);
        // The cell is stretched to 8 x 8 pixels; its middle lies clear of edges where neighbouring
        // cells could blend in.
        EXPECT_EQ(canvas.getPixelAt(4, 4), expected) << "frame " << c.frame;
    }
}

TEST(FilmstripDrawing, FractionalCellsAreSampledWhereTheyFall)
{
    // 3300 / 32 = 103.125 pixels a cell: frame 5 starts at x = 515.625, frame 6 at 618.75. The green
    // ramp climbs 16 a pixel, so the first drawn pixel tells where the cell began.
    std::array<juce::Image, FilmstripImageSet::numQuarters> quarters;
    // Left uncleared because the loops below set each pixel. The other quarters stay null, which
    // is enough for frames 5 and 6.
    quarters[0] = juce::Image(juce::Image::ARGB, 3300, 2, false);
    for (int x = 0; x < 3300; ++x)
        for (int y = 0; y < 2; ++y)
            quarters[0].setPixelAt(
                x, y, juce::Colour((juce::uint8)0, (juce::uint8)((16 * x) % 256), (juce::uint8)0));

    // A cell width cut to 103 would start the frames at 515 and 618 and give 48 and 160, both well
    // outside the tolerance of 2. Neither start lies where the ramp wraps from 240 to 0, so
    // blending two neighbouring pixels gives a meaningful value.
    const struct
    {
        int frame, green;
    } cases[] = {{5, 58}, {6, 172}}; // 16 * 3.625 (pixel 515 to 516) and 16 * 10.75 (618 to 619)

    for (const auto& c : cases)
    {
        // The area is exactly one cell wide, so the strip is drawn unscaled across; the canvas is
        // wider, to show any spill. A width of 103.125 rounds to 103, which makes column 102 the
        // last one painted.
        const auto canvas = drawFrame(quarters.data(), c.frame, {0.0f, 0.0f, 103.125f, 2.0f}, 110, 2);
        EXPECT_NEAR(canvas.getPixelAt(0, 0).getGreen(), c.green, 2) << "frame " << c.frame;
        EXPECT_EQ(canvas.getPixelAt(103, 0).getAlpha(), 0) << "drawn past the rounded cell width";
    }
}

TEST(FilmstripDrawing, ClipsAtTheRoundedAreaAndSkipsMissingStrips)
{
    const auto quarters = numberedStrips(4);
    // Control row 0's y in a 1152 x 647 window: 348 x 0.59907407 = 208.48, clipped from row 208.
    const auto canvas = drawFrame(quarters.data(), 3, {2.0f, 208.48f, 8.0f, 14.38f}, 12, 230);
    EXPECT_EQ(canvas.getPixelAt(5, 207).getAlpha(), 0);
    EXPECT_GT(canvas.getPixelAt(5, 208).getAlpha(), 0);
    EXPECT_GT(canvas.getPixelAt(5, 221).getAlpha(), 0);
    // Position and size round separately: 14.38 becomes 14 rows, 208 to 221. Rounding the bottom
    // edge instead, 208.48 + 14.38 = 222.86, would paint row 222 as well.
    EXPECT_EQ(canvas.getPixelAt(5, 222).getAlpha(), 0);
    EXPECT_EQ(canvas.getPixelAt(1, 215).getAlpha(), 0);

    // Frame 40 falls in quarter 1, which is null, and must leave the canvas untouched. Frame 4
    // from the quarter that is present shows that the same call does paint otherwise.
    std::array<juce::Image, FilmstripImageSet::numQuarters> onlyFirst{quarters[0], {}, {}, {}};
    EXPECT_EQ(drawFrame(onlyFirst.data(), 40, {0.0f, 0.0f, 8.0f, 8.0f}, 8, 8).getPixelAt(4, 4).getAlpha(), 0);
    EXPECT_GT(drawFrame(onlyFirst.data(), 4, {0.0f, 0.0f, 8.0f, 8.0f}, 8, 8).getPixelAt(4, 4).getAlpha(), 0);
}

namespace
{
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Equal size and format come first, since the comparison below uses the width and pixel stride
    // of one image for both.
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    // Row by row, and only over the pixels: rows may end in padding bytes whose contents mean
    // nothing.
    for (int y = 0; y < pa.height; ++y)
        if (std::memcmp(pa.getLinePointer(y), pb.getLinePointer(y), (size_t)(pa.width * pa.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

// A first window decodes only the quarter strips that show its controls' frames; every other quarter
// comes when first asked for, or from the decoder's own thread, with the pixels a full decode gives.
TEST(FilmstripLoading, AFirstWindowsSetHoldsItsFramesAndTheRestFollowsUnchanged)
{
    const auto folder = FilmstripImageSet::findResourceFolder(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile));
    const auto full = FilmstripDecoder::load(folder, FilmstripImageSet::Resolution::standard);

    std::array<int, FilmstripImageSet::numControls> frames{};
    for (int control = 0; control < FilmstripImageSet::numControls; ++control)
        frames[(size_t)control] = (control * 37) % FilmstripImageSet::framesPerControl;

    for (const bool inBackground : {false, true})
    {
        FilmstripDecoder decoder(folder, FilmstripImageSet::Resolution::standard, frames);
        const auto* lazy = &decoder.getImages();
        for (int control = 0; control < FilmstripImageSet::numControls; ++control)
            for (int quarter = 0; quarter < FilmstripImageSet::numQuarters; ++quarter)
                EXPECT_EQ(lazy->strips[(size_t)control][(size_t)quarter].isValid(),
                          quarter == frames[(size_t)control] / 32)
                    << control << " " << quarter;
        EXPECT_TRUE(samePixels(lazy->baseImage, full.baseImage));

        if (inBackground)
            decoder.finishDecodingInBackground(); // and at once asked for, from this thread too
        for (int control = 0; control < FilmstripImageSet::numControls; ++control)
            for (int quarter = 0; quarter < FilmstripImageSet::numQuarters; ++quarter)
                EXPECT_TRUE(samePixels(lazy->getQuarter(control, quarter),
                                       full.strips[(size_t)control][(size_t)quarter]))
                    << control << " " << quarter;
    }

    // A decoder let go while its thread still decodes stops the thread first.
    FilmstripDecoder(folder, FilmstripImageSet::Resolution::standard, frames).finishDecodingInBackground();
}

namespace
{
using Platform = FilmstripDecoder::Platform;

/** The system's platform, but no thread starts, as on a machine out of them; counts the tries. */
Platform withoutThreads(std::atomic<int>& tries)
{
    auto platform = Platform::system();
    platform.startThread = [&tries](std::function<void()>) -> std::thread
    {
        ++tries;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    return platform;
}

/** The system's platform, but decoding a file whose name starts with one of `stems` runs out of
    memory. */
Platform outOfMemoryFor(juce::StringArray stems)
{
    auto platform = Platform::system();
    platform.decodeFile = [stems](PngDecoder& decoder, const juce::File& file, PixelArena* arena)
    {
        for (const auto& stem : stems)
            if (file.getFileName().startsWith(stem))
                throw std::bad_alloc();
        return decoder.decode(file, arena);
    };
    return platform;
}

std::array<int, FilmstripImageSet::numControls> spreadFrames()
{
    std::array<int, FilmstripImageSet::numControls> frames{};
    for (int control = 0; control < FilmstripImageSet::numControls; ++control)
        frames[(size_t)control] = (control * 37) % FilmstripImageSet::framesPerControl;
    return frames;
}

juce::File builtFolder()
{
    return FilmstripImageSet::findResourceFolder(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}
} // namespace

// A host out of threads must not be ended by the pictures: what no thread could start for is decoded
// on the calling thread, or, for the quarters a window did not need at once, when first drawn.
TEST(FilmstripLoadingFallback, ThreadsThatCannotStartLeaveTheirWorkToTheCallingThread)
{
    using Resolution = FilmstripImageSet::Resolution;
    const auto full = FilmstripDecoder::load(builtFolder(), Resolution::standard);
    std::atomic<int> tries{0};

    const auto alone = FilmstripDecoder::load(builtFolder(), Resolution::standard, withoutThreads(tries));
    EXPECT_TRUE(samePixels(alone.baseImage, full.baseImage));
    EXPECT_TRUE(samePixels(alone.glowImage, full.glowImage));
    for (size_t quarter = 0; quarter < FilmstripImageSet::numQuarters; ++quarter)
    {
        for (size_t control = 0; control < FilmstripImageSet::numControls; ++control)
            EXPECT_TRUE(samePixels(alone.strips[control][quarter], full.strips[control][quarter]));
        for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
            EXPECT_TRUE(samePixels(alone.shadowStrips[(size_t)shadow.control][quarter],
                                   full.shadowStrips[(size_t)shadow.control][quarter]));
    }

    FilmstripDecoder decoder(builtFolder(), Resolution::standard, spreadFrames(), withoutThreads(tries));
    const auto triesBefore = tries.load();
    decoder.finishDecodingInBackground();
    decoder.finishDecodingInBackground();
    EXPECT_EQ(tries.load(), triesBefore + 1) << "a thread that could not start is not tried every tick";
    for (int control = 0; control < FilmstripImageSet::numControls; ++control)
        for (int quarter = 0; quarter < FilmstripImageSet::numQuarters; ++quarter)
            EXPECT_TRUE(samePixels(decoder.getImages().getQuarter(control, quarter),
                                   full.strips[(size_t)control][(size_t)quarter]))
                << control << " " << quarter;
}

// A picture whose decoding runs out of memory is left out, a null image the window does without;
// every other picture is decoded as ever, whichever thread decodes it.
TEST(FilmstripLoadingFallback, APictureThatRunsOutOfMemoryIsLeftOut)
{
    using Resolution = FilmstripImageSet::Resolution;
    constexpr size_t knob3 = 8, knob2 = 7;
    const auto full = FilmstripDecoder::load(builtFolder(), Resolution::standard);
    const auto platform = outOfMemoryFor({"Knob_3_filmstrip", "Ondrel_Glow"});

    const auto images = FilmstripDecoder::load(builtFolder(), Resolution::standard, platform);
    EXPECT_TRUE(images.glowImage.isNull());
    EXPECT_TRUE(samePixels(images.baseImage, full.baseImage));
    for (size_t quarter = 0; quarter < FilmstripImageSet::numQuarters; ++quarter)
    {
        EXPECT_TRUE(images.strips[knob3][quarter].isNull()) << quarter;
        EXPECT_TRUE(samePixels(images.strips[knob2][quarter], full.strips[knob2][quarter])) << quarter;
    }

    for (const bool inBackground : {false, true})
    {
        FilmstripDecoder decoder(builtFolder(), Resolution::standard, spreadFrames(), platform);
        if (inBackground)
            decoder.finishDecodingInBackground(); // its thread meets the failures, and this one too
        for (int quarter = 0; quarter < FilmstripImageSet::numQuarters; ++quarter)
        {
            EXPECT_TRUE(decoder.getImages().getQuarter((int)knob3, quarter).isNull()) << quarter;
            EXPECT_TRUE(samePixels(decoder.getImages().getQuarter((int)knob2, quarter),
                                   full.strips[knob2][(size_t)quarter]))
                << quarter;
        }
    }
}
