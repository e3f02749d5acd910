/*
 * Paints a complete set of editor pictures in code, so that tests need no artwork. Each image is
 * its design rectangle times one of the struct's scales; the control and shadow strips are rows of
 * 32 cells, one strip for each quarter. shared() makes a new set, lets fill() paint it and hands
 * it out.
 */
#include "SyntheticImages.h"

#include "ControlTable.h"
#include "TaskbarLayout.h"

namespace
{
juce::Image blankImage(juce::Image::PixelFormat format, juce::Rectangle<float> design, float scale,
                       int columns = 1)
{
    // At least 2 pixels each way, so a tiny rectangle at a small scale still gives a usable image.
    const auto width = juce::jmax(2, juce::roundToInt(design.getWidth() * scale));
    const auto height = juce::jmax(2, juce::roundToInt(design.getHeight() * scale));
    // Only one cell is rounded and then multiplied, so the width is a whole multiple of the cell
    // width. The last argument clears the pixels.
    return juce::Image(format, width * columns, height, true);
}

juce::Image strip(juce::Rectangle<float> design, float scale, int quarter, juce::uint8 alpha)
{
    auto image = blankImage(juce::Image::ARGB, design, scale, 32);
    const auto cellWidth = (float)image.getWidth() / 32.0f;
    juce::Graphics g(image);
    for (int cell = 0; cell < 32; ++cell)
    {
        // Red tells the quarters apart and green the cells. Quarter 3 gives 200 and cell 31 gives
        // 248, so both still fit in a byte.
        g.setColour(
            juce::Colour((juce::uint8)(quarter * 60 + 20), (juce::uint8)(cell * 8), (juce::uint8)180, alpha));
        // The ellipse keeps 1 pixel clear of its cell on each side, so neighbouring cells do not
        // touch.
        g.fillEllipse((float)cell * cellWidth + 1.0f, 1.0f, cellWidth - 2.0f,
                      (float)image.getHeight() - 2.0f);
    }
    return image;
}
} // namespace

void SyntheticImages::fill(FilmstripImageSet& images) const
{
    images.baseImage = blankImage(juce::Image::RGB, {1920.0f, 1080.0f}, background);
    {
        const auto height = (float)images.baseImage.getHeight();
        juce::Graphics g(images.baseImage);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1a6f7a), 0.0f, 0.0f, juce::Colour(0xff050b24),
                                               0.0f, height, false));
        g.fillAll();
    }

    images.glowImage = blankImage(juce::Image::ARGB, kGlowDesignBounds, glow);
    {
        const auto area = images.glowImage.getBounds().toFloat();
        juce::Graphics g(images.glowImage);
        // A radial gradient: its centre lies at 40% of the height and its second point on the top
        // edge, which makes the radius 40% of the height as well.
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xc040e0ff), area.getCentreX(),
                                               area.getHeight() * 0.4f, juce::Colours::transparentBlack,
                                               area.getCentreX(), 0.0f, true));
        g.fillEllipse(area.reduced(area.getWidth() * 0.1f, area.getHeight() * 0.05f));
    }

    // Each state of the compare bar a solid colour of its own: red 40 + 25 x the state's index.
    images.taskbarStates = blankImage(juce::Image::ARGB, TaskbarLayout::compareBar, background,
                                      TaskbarLayout::CompareState::count);
    {
        juce::Graphics g(images.taskbarStates);
        // Divides without a remainder, as blankImage made the width from this same count.
        const auto cellWidth = images.taskbarStates.getWidth() / TaskbarLayout::CompareState::count;
        for (int state = 0; state < TaskbarLayout::CompareState::count; ++state)
        {
            g.setColour(juce::Colour((juce::uint8)(40 + 25 * state), (juce::uint8)200, (juce::uint8)100));
            g.fillRect(state * cellWidth, 0, cellWidth, images.taskbarStates.getHeight());
        }
    }

    const auto& entries = getSliderSpecs();
    for (int q = 0; q < FilmstripImageSet::numQuarters; ++q)
    {
        for (size_t control = 0; control < entries.size(); ++control)
            images.strips[control][(size_t)q] = strip(entries[control].bounds, controls, q, 255);
        // Shadows are translucent, at an alpha of 90, where the controls above are opaque.
        for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
            images.shadowStrips[(size_t)shadow.control][(size_t)q] = strip(shadow.bounds, shadows, q, 90);
    }
}

SharedImageSet::Handle SyntheticImages::shared() const
{
    auto images = std::make_shared<FilmstripImageSet>();
    fill(*images);
    return images;
}
