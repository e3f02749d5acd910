#include "ArtworkTestSupport.h"
#include "ControlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** The painted layers of the editor window under its labels: background, shadows, controls, and
    the glow at full strength (the brightest it ever gets). */
juce::Image paintWindow(int width, int height, int frame)
{
    const auto& images = builtImages();
    const auto toWindow = juce::AffineTransform::scale((float)width / 1920.0f, (float)height / 1080.0f);
    juce::Image window(juce::Image::ARGB, width, height, true);
    juce::Graphics g(window);
    g.fillAll(juce::Colours::black);
    g.drawImageTransformed(images.baseImage,
                           juce::AffineTransform::scale((float)width / (float)images.baseImage.getWidth(),
                                                        (float)height / (float)images.baseImage.getHeight()));
    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
        FilmstripImageSet::drawQ(g, images.shadowStrips[(size_t)shadow.control].data(), frame,
                                 shadow.bounds.transformedBy(toWindow));
    const auto& entries = getSliderSpecs();
    for (size_t i = 0; i < entries.size(); ++i)
        FilmstripImageSet::drawQ(g, images.strips[i].data(), frame,
                                 entries[i].bounds.transformedBy(toWindow));

    const auto glowArea = kGlowDesignBounds.transformedBy(toWindow);
    g.drawImageTransformed(images.glowImage, juce::AffineTransform::scale(
                                                 glowArea.getWidth() / (float)images.glowImage.getWidth(),
                                                 glowArea.getHeight() / (float)images.glowImage.getHeight())
                                                 .translated(glowArea.getPosition()));
    return window;
}

double linearChannel(juce::uint8 value)
{
    const auto c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

/** WCAG relative luminance. */
double luminance(juce::Colour colour)
{
    return 0.2126 * linearChannel(colour.getRed()) + 0.7152 * linearChannel(colour.getGreen()) +
           0.0722 * linearChannel(colour.getBlue());
}

double contrast(juce::Colour a, juce::Colour b)
{
    const auto la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/** The label box in the window, rounded as the editor's layout pass rounds it. */
juce::Rectangle<int> labelBoxInWindow(const SliderSpec& entry, int width, int height)
{
    const auto sx = (float)width / 1920.0f, sy = (float)height / 1080.0f;
    const auto box = entry.getLabelBox();
    return {juce::roundToInt(box.getX() * sx), juce::roundToInt(box.getY() * sy),
            juce::roundToInt(box.getWidth() * sx), juce::roundToInt(SliderSpec::labelHeight * sy)};
}

/** Contrast of the label's text against every pixel under its box, worst first. */
std::vector<double> contrastsUnderLabel(const juce::Image& window, const SliderSpec& entry)
{
    const auto text = juce::Colour(entry.labelColour);
    const auto box = labelBoxInWindow(entry, window.getWidth(), window.getHeight());
    std::vector<double> contrasts;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            contrasts.push_back(contrast(text, window.getPixelAt(x, y)));
    std::sort(contrasts.begin(), contrasts.end());
    return contrasts;
}
} // namespace

// The value labels are drawn by the editor over the artwork in fixed colours: every pixel under
// each label box must give its text at least the 4.5:1 contrast of WCAG AA, with the controls and
// their shadows at either end of their travel and in the middle, and the glow at full strength.
TEST(ArtworkContrast, EveryValueLabelReadsOnWhatLiesUnderIt)
{
    const auto& entries = getSliderSpecs();
    for (const auto size : {juce::Point<int>(1152, 647), juce::Point<int>(1920, 1080)})
        for (const int frame : {0, 64, 127})
        {
            const auto window = paintWindow(size.x, size.y, frame);
            for (const auto& entry : entries)
            {
                const auto contrasts = contrastsUnderLabel(window, entry);
                ASSERT_FALSE(contrasts.empty());
                EXPECT_GE(contrasts.front(), 4.5)
                    << entry.name << " at " << size.x << " wide, frame " << frame;
            }
        }
}
