/*
 * Draws menus, separators, preset text and buttons through TaskbarLookAndFeel without opening a
 * window, then checks the result. Two kinds of evidence are used: pixels read back from images
 * that start fully transparent, and the fonts a recording renderer collects while a menu item is
 * drawn. The font path runs from expectMenuText through menuTextFonts to the renderer, with the
 * window ratio set before any drawing. The tests share a fixture that keeps JUCE initialised while
 * they run.
 */
#include "TaskbarLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A software renderer that remembers every font it is given. */
class FontRecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    // Stores the font, then passes it on, because the base class must still hold the current font
    // for the text to be rendered normally.
    void setFont(const juce::Font& font) override
    {
        fonts.push_back(font);
        juce::LowLevelGraphicsSoftwareRenderer::setFont(font);
    }

    std::vector<juce::Font> fonts;
};

/** The family of the typeface a font really draws with. */
juce::String familyOf(const juce::Font& font)
{
    // Asks the resolved typeface rather than the font's requested name, so a fallback typeface
    // shows up as a mismatch.
    return font.getTypefacePtr()->getName();
}

juce::Image blankImage(int width, int height)
{
    // The last argument clears the pixels; isBlank and the alpha checks depend on this transparent
    // start.
    return juce::Image(juce::Image::ARGB, width, height, true);
}

bool isBlank(const juce::Image& image)
{
    // Looks at alpha alone, so even an opaque black pixel counts as something drawn.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

template <typename LookAndFeel>
juce::Image drawMenuItem(LookAndFeel& lookAndFeel, juce::Rectangle<int> area, bool isSeparator,
                         bool isHighlighted)
{
    // Sized by the right and bottom edges, not by width and height, so an area that doesn't start
    // at the origin would still fit.
    auto image = blankImage(area.getRight(), area.getBottom());
    juce::Graphics g(image);
    lookAndFeel.drawPopupMenuItem(g, area, isSeparator, true, isHighlighted, false, false, "Reset to Default",
                                  {}, nullptr, nullptr);
    return image;
}

template <typename LookAndFeel>
std::vector<juce::Font> menuTextFonts(float windowRatio)
{
    LookAndFeel lookAndFeel;
    lookAndFeel.windowRatio = windowRatio;
    auto image = blankImage(200, 24);
    // Must be declared before the Graphics object, which holds a reference to it and so has to be
    // destroyed first.
    FontRecordingRenderer renderer(image);
    juce::Graphics g(renderer);
    lookAndFeel.drawPopupMenuItem(g, {0, 0, 200, 24}, false, true, false, false, false, "Reset to Default",
                                  {}, nullptr, nullptr);
    return renderer.fonts;
}

template <typename LookAndFeel>
void expectMenuText(float windowRatio, float expectedHeight)
{
    const auto fonts = menuTextFonts<LookAndFeel>(windowRatio);
    // Without this check an item that set no font at all would pass, since the loop below would
    // have nothing to compare.
    ASSERT_FALSE(fonts.empty());
    for (const auto& font : fonts)
    {
        EXPECT_FLOAT_EQ(font.getHeight(), expectedHeight) << "window ratio " << windowRatio;
        EXPECT_EQ(familyOf(font), "DM Sans") << "window ratio " << windowRatio;
    }
}

class TaskbarLook : public ::testing::Test
{
protected:
    // As a fixture member it is created before the test body and destroyed after the body's local
    // components and fonts.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};
} // namespace

// 768, 1152 and 1920 pixels wide: the editor's smallest, opening and largest widths. The text
// follows the width but never gets smaller than 12 pixels. All text is DM Sans, as in the rest of
// the window.
TEST_F(TaskbarLook, MenuAndPresetTextFollowTheWindowWidthInTheWindowsFont)
{
    // The expected heights fit 16 * ratio with a floor of 12: 768 gives 6.4 and 1152 gives 9.6,
    // both raised to 12, while 1536 gives 0.8 * 16 = 12.8 and 1920 gives 16.
    for (const auto& [windowWidth, expectedHeight] : {std::pair{768.0f, 12.0f}, std::pair{1152.0f, 12.0f},
                                                      std::pair{1536.0f, 12.8f}, std::pair{1920.0f, 16.0f}})
    {
        const auto ratio = windowWidth / 1920.0f;
        expectMenuText<TaskbarLookAndFeel>(ratio, expectedHeight);

        TaskbarLookAndFeel dropdown;
        dropdown.windowRatio = ratio;
        juce::ComboBox box;
        box.setBounds(0, 0, 171, 22);
        juce::Label label;
        dropdown.positionComboBoxText(box, label);
        EXPECT_FLOAT_EQ(label.getFont().getHeight(), expectedHeight);
        EXPECT_EQ(familyOf(label.getFont()), "DM Sans");
        // A margin of 5 pixels on both sides leaves 171 - 2 * 5 = 161.
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(5, 0, 161, 22));
        EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::white);
        EXPECT_EQ(label.getJustificationType(), juce::Justification::centredLeft);
    }
}

TEST_F(TaskbarLook, PresetTextInANarrowBoxGetsNoWidth)
{
    TaskbarLookAndFeel dropdown;
    juce::ComboBox box;
    box.setBounds(0, 0, 8, 22);
    juce::Label label;
    dropdown.positionComboBoxText(box, label);
    // The two margins would leave 8 - 2 * 5 = -2 pixels; the width is expected to stop at 0
    // instead of going negative.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(5, 0, 0, 22));
}

TEST_F(TaskbarLook, SeparatorIsAGreyLineUnlessTheItemIsTooNarrow)
{
    TaskbarLookAndFeel lookAndFeel;
    // With 2 pixels left free at both ends, an item 4 pixels wide has no room for a line.
    EXPECT_TRUE(isBlank(drawMenuItem(lookAndFeel, {0, 0, 4, 9}, true, false)));

    const auto wide = drawMenuItem(lookAndFeel, {0, 0, 40, 9}, true, false);
    // Row 4 is the middle of the 9 rows, numbered 0 to 8.
    EXPECT_EQ(wide.getPixelAt(20, 4), juce::Colours::grey);
    EXPECT_EQ(wide.getPixelAt(1, 4).getAlpha(), 0) << "the line stops 2 pixels before the edge";
    EXPECT_EQ(wide.getPixelAt(20, 3).getAlpha(), 0) << "one pixel tall";
}

TEST_F(TaskbarLook, OnlyTheHighlightedItemHasABackground)
{
    TaskbarLookAndFeel lookAndFeel;
    // The expected highlight alpha, 0x4C, is 76 of 255, or about 30 % opacity.
    const juce::Rectangle<int> item{0, 0, 200, 24};
    // Left of the 5-pixel text margin, so no glyph covers the pixel.
    EXPECT_EQ(drawMenuItem(lookAndFeel, item, false, true).getPixelAt(2, 12).getAlpha(), 0x4C);
    EXPECT_EQ(drawMenuItem(lookAndFeel, item, false, false).getPixelAt(2, 12).getAlpha(), 0);
}

TEST_F(TaskbarLook, MenuBackgroundIsWhiteInABlackFrame)
{
    TaskbarLookAndFeel lookAndFeel;
    auto image = blankImage(60, 40);
    {
        // The inner scope ends the drawing context before the pixels are read.
        juce::Graphics g(image);
        lookAndFeel.drawPopupMenuBackground(g, 60, 40);
    }
    EXPECT_EQ(image.getPixelAt(30, 20), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(0, 20), juce::Colours::black);
    // The last pixel of the 60 by 40 image, which shows that the frame lies inside the given size.
    EXPECT_EQ(image.getPixelAt(59, 39), juce::Colours::black);
}

TEST_F(TaskbarLook, ButtonsAreInvisibleHitAreas)
{
    TaskbarLookAndFeel lookAndFeel;
    juce::TextButton button("Next");
    button.setLookAndFeel(&lookAndFeel);
    button.setBounds(0, 0, 40, 22);
    // The hover state is where a button would normally change its look, so a blank image here also
    // rules out a hover effect.
    button.setState(juce::Button::buttonOver);
    auto image = blankImage(40, 22);
    juce::Graphics g(image);
    button.paintEntireComponent(g, false);
    EXPECT_TRUE(isBlank(image));
    // The button holds a non-owning pointer, so it is detached while both objects still exist.
    button.setLookAndFeel(nullptr);
}
