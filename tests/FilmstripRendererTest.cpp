/*
 * Checks where FilmstripRenderer looks for its pictures, how it loads and shares them, and that
 * its shadow table fits the slider specs. The fixture gives each test its own temporary folder
 * tree. The loading test writes small PNGs into whatever folder the lookup returns, so it leans on
 * the lookup working.
 */
#include "FilmstripRenderer.h"
#include "SliderSpec.h"

#include <gtest/gtest.h>

namespace
{
/** A temporary plug-in layout: a bundle-like tree with the binary two levels below its root. */
class ResourceFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name; nothing is on disk until createDirectory makes
        // the whole chain.
        root = juce::File::createTempFile("ondrel-resources");
        binaryFolder = root.getChildFile("Contents").getChildFile("x86_64-linux");
        ASSERT_TRUE(binaryFolder.createDirectory());
        executable = binaryFolder.getChildFile("plugin.so");
        ASSERT_TRUE(executable.create());
    }

    void TearDown() override { root.deleteRecursively(); }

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

TEST_F(ResourceFolders, PreferTheBundleResourcesThenTheOneBesideTheBinaryThenTheBinaryFolder)
{
    EXPECT_EQ(FilmstripRenderer::findResourceFolder(executable), binaryFolder);

    // Folders appear from least to most preferred and the earlier ones stay, so each new one must
    // win over those already there.
    const auto beside = binaryFolder.getChildFile("Resources");
    ASSERT_TRUE(beside.createDirectory());
    EXPECT_EQ(FilmstripRenderer::findResourceFolder(executable), beside);

    const auto bundle = binaryFolder.getParentDirectory().getChildFile("Resources");
    ASSERT_TRUE(bundle.createDirectory());
    EXPECT_EQ(FilmstripRenderer::findResourceFolder(executable), bundle);
}

TEST_F(ResourceFolders, LoadsWhatExistsAndLeavesTheRestNull)
{
    const auto folder = FilmstripRenderer::findResourceFolder(executable);
    writePng(folder.getChildFile("Ondrel_Base.png"), 192, 108);
    writePng(folder.getChildFile("Filmstrips/Knob_3_filmstrip_q4.png"), 320, 10);
    writePng(folder.getChildFile("Filmstrips/Slider_In_shadow_filmstrip_q2.png"), 64, 4);
    // The file exists but does not decode, and glowImage must still end up null.
    folder.getChildFile("Ondrel_Glow.png").replaceWithText("not a picture");

    FilmstripRenderer renderer;
    renderer.loadImages(folder);

    EXPECT_EQ(renderer.baseImage.getWidth(), 192);
    EXPECT_TRUE(renderer.glowImage.isNull());
    // File names count quarters from 1, the array from 0: q4 of Knob_3 lands in strips[8][3].
    EXPECT_EQ(renderer.strips[8][3].getWidth(), 320);
    EXPECT_TRUE(renderer.strips[8][0].isNull());
    EXPECT_EQ(renderer.shadowStrips[16][1].getWidth(), 64);
    EXPECT_TRUE(renderer.shadowStrips[5][1].isNull());

    FilmstripRenderer editorCopy;
    // Set before the copy, so the last check shows that copyImagesFrom leaves it alone.
    editorCopy.frameIndex[2] = 77;
    editorCopy.copyImagesFrom(renderer);
    EXPECT_EQ(editorCopy.baseImage, renderer.baseImage); // shared pixels, not a copy
    EXPECT_EQ(editorCopy.strips[8][3], renderer.strips[8][3]);
    EXPECT_EQ(editorCopy.frameIndex[2], 77);
}

TEST(FilmstripTables, ShadowsBelongToTheLinearControls)
{
    const auto& specs = getSliderSpecs();
    const auto& shadows = FilmstripRenderer::getShadowStripSpecs();
    // shadow.control is a position in specs, so a reordered table would tie shadows to other
    // controls.
    EXPECT_STREQ(specs[5].name, "Logo");
    EXPECT_STREQ(specs[18].name, "Slider_Out");
    for (const auto& shadow : shadows)
        EXPECT_EQ(specs[(size_t)shadow.control].kind, SliderSpec::linear) << shadow.control;
    EXPECT_EQ(shadows[12].bounds, juce::Rectangle<float>(1159.0f, 796.0f, 551.0f, 284.0f));
}
