/*
 * Picks, finds and draws the pictures of a filmstrip set. Each control's frames are split over
 * quarter strips, cells side by side: a frame number is turned into a strip and a cell, and one
 * shared routine scales that cell into the target area. A strip left out when the set was decoded
 * is asked of lateQuarters when it is drawn, so a first draw may have to decode. A picture that is
 * still null draws nothing.
 */
#include "FilmstripImageSet.h"

#include "DesignSpace.h"
#include "LateQuarters.h"

FilmstripImageSet::Resolution FilmstripImageSet::resolutionFor(float physicalScale) noexcept
{
    // The comparison is strict: a scale of 1.25 or exactly 1.4 stays standard, 1.5 takes the high
    // resolution.
    return physicalScale > 1.4f ? Resolution::high : Resolution::standard;
}

juce::String FilmstripImageSet::fileName(const juce::String& stem, Resolution resolution)
{
    return stem + (resolution == Resolution::high ? "@2x.png" : ".png");
}

const std::array<FilmstripImageSet::ShadowStripSpec, 13>& FilmstripImageSet::getShadowStripSpecs()
{
    // The first number is the control, which also picks the shadow's slot and file name when
    // decoding. Controls 5 to 10 have no row and so no shadow.
    static const std::array<ShadowStripSpec, 13> entries{{
        {0, {65.0f, 210.0f, 645.0f, 300.0f}},
        {1, {65.0f, 288.0f, 645.0f, 300.0f}},
        {2, {65.0f, 367.0f, 645.0f, 300.0f}},
        {3, {65.0f, 445.0f, 645.0f, 300.0f}},
        {4, {65.0f, 524.0f, 645.0f, 300.0f}},
        {11, {1210.0f, 210.0f, 645.0f, 300.0f}},
        {12, {1210.0f, 288.0f, 645.0f, 300.0f}},
        {13, {1210.0f, 367.0f, 645.0f, 300.0f}},
        {14, {1210.0f, 445.0f, 645.0f, 300.0f}},
        {15, {1210.0f, 524.0f, 645.0f, 300.0f}},
        {16, {211.0f, 796.0f, 550.0f, 284.0f}},
        {17, {576.0f, 796.0f, 768.0f, 284.0f}},
        {18, {1159.0f, 796.0f, 551.0f, 284.0f}},
    }};
    return entries;
}

juce::File FilmstripImageSet::findResourceFolder(const juce::File& executable)
{
    // Beside the binary first: an LV2's bundle is the binary's own folder, and the folder above it is
    // shared by every plug-in installed there.
    const auto executableFolder = executable.getParentDirectory();
    const auto besideResources = executableFolder.getChildFile("Resources");
    if (besideResources.isDirectory())
        return besideResources;

    const auto bundleResources = executableFolder.getParentDirectory().getChildFile("Resources");
    if (bundleResources.isDirectory())
        return bundleResources;

    return executableFolder;
}

const juce::Image& FilmstripImageSet::getQuarter(int control, int quarter) const
{
    const auto& decodedWithTheSet = strips[(size_t)control][(size_t)quarter];
    // The set's own slot stays null after a late decode, so later calls come through here again.
    if (lateQuarters != nullptr && decodedWithTheSet.isNull())
        if (const auto* decodedLater = lateQuarters->find(control, quarter))
            return *decodedLater;
    return decodedWithTheSet;
}

void FilmstripImageSet::drawControl(juce::Graphics& g, int control, int frame,
                                    const juce::Rectangle<float>& area) const
{
    constexpr int framesPerQuarter = framesPerControl / numQuarters;
    drawCell(g, getQuarter(control, quarterOf(frame)), framesPerQuarter, frame % framesPerQuarter, area);
}

int FilmstripImageSet::quarterOf(int frame) noexcept
{
    constexpr int framesPerQuarter = framesPerControl / numQuarters;
    // Any int gives a valid strip index: negative frames give 0, through the first test or by
    // division truncating towards zero, and frames past the end give the last quarter.
    return frame < -(framesPerQuarter - 1) ? 0 : juce::jmin(frame / framesPerQuarter, numQuarters - 1);
}

// Reads `quarters` directly, without lateQuarters; it must point to numQuarters images.
void FilmstripImageSet::drawQ(juce::Graphics& g, const juce::Image* quarters, int frame,
                              const juce::Rectangle<float>& area)
{
    constexpr int framesPerQuarter = framesPerControl / numQuarters;
    drawCell(g, quarters[quarterOf(frame)], framesPerQuarter, frame % framesPerQuarter, area);
}

void FilmstripImageSet::drawCell(juce::Graphics& g, const juce::Image& strip, int numCells, int cell,
                                 const juce::Rectangle<float>& area)
{
    if (strip.isNull() || numCells <= 0)
        return;

    const auto cellWidth = (float)strip.getWidth() / (float)numCells;
    if (cellWidth <= 0.0f)
        return;

    // For a 400 pixel strip of 4 cells, cell 2 is moved left by 200, then its 100 pixels are
    // scaled to the area and moved to its corner.
    const auto transform =
        juce::AffineTransform::translation(-cellWidth * (float)cell, 0.0f)
            .scaled(area.getWidth() / cellWidth, area.getHeight() / (float)strip.getHeight())
            .translated(area.getX(), area.getY());

    juce::Graphics::ScopedSaveState state(g);
    // The transform places the whole strip, so without this clip the neighbouring cells would show
    // beside the area.
    g.reduceClipRegion(DesignSpace::roundEach(area));
    g.drawImageTransformed(strip, transform);
}
