/*
 * Renders the editor's pictures from the control and shadow tables and writes them to disk.
 * writeAll drives the rest: it makes the strip folder, then runs the writers, which size their
 * cells with cellSize, leave the drawing to the art classes and the saving to StripWriter. A
 * failure comes back as false and ends the run. The methods change no state of the generator; the
 * font is held by reference and must outlive it.
 */
#include "ArtworkGenerator.h"

#include "BackgroundArt.h"
#include "CompareBarArt.h"
#include "ControlArt.h"
#include "FilmstripImageSet.h"
#include "GlowArt.h"
#include "PortholeArt.h"
#include "ShadowArt.h"
#include "StripWriter.h"

// Rounds both sides to whole pixels and keeps them at 1 or more, since a small scale can round a
// side away: at 0.07, 5 units give 0.35, which rounds to 0 and is raised to 1.
juce::Point<int> ArtworkGenerator::cellSize(juce::Rectangle<float> bounds, float scale)
{
    return {juce::jmax(1, juce::roundToInt(bounds.getWidth() * scale)),
            juce::jmax(1, juce::roundToInt(bounds.getHeight() * scale))};
}

const ArtworkGenerator::Scales& ArtworkGenerator::scalesOf(Resolution resolution)
{
    return resolution == Resolution::high ? highScales : standardScales;
}

bool ArtworkGenerator::writeAll(const juce::File& resourceFolder) const
{
    const auto stripFolder = resourceFolder.getChildFile("Filmstrips");
    // Short-circuits: the first failure skips the remaining writers, and files written before it
    // stay in the folder. Glow and shadows sit outside the loop because they are drawn at the
    // standard resolution only.
    if (!stripFolder.createDirectory() || !writeGlow(resourceFolder) || !writeShadows(stripFolder))
        return false;
    for (const auto resolution : {Resolution::standard, Resolution::high})
        if (!writeBackground(resourceFolder, resolution) || !writeTaskbarStates(resourceFolder, resolution) ||
            !writeControls(stripFolder, resolution))
            return false;
    return true;
}

bool ArtworkGenerator::writeBackground(const juce::File& folder, Resolution resolution) const
{
    // Opaque, so it is stored without an alpha channel: a quarter less to read and decode.
    const auto size =
        cellSize({BackgroundArt::designWidth, BackgroundArt::designHeight}, scalesOf(resolution).background);
    juce::Image image(juce::Image::RGB, size.x, size.y, true);
    BackgroundArt(font).paint(image);
    return StripWriter::writePng(image,
                                 folder.getChildFile(FilmstripImageSet::fileName("Ondrel_Base", resolution)));
}

bool ArtworkGenerator::writeTaskbarStates(const juce::File& folder, Resolution resolution) const
{
    // Drawn at the background's scale, so that the states match the bar they are laid over.
    const CompareBarArt art(font);
    return StripWriter::writeCells(
        folder.getChildFile(FilmstripImageSet::fileName("Taskbar_States", resolution)),
        TaskbarLayout::CompareState::count,
        cellSize(TaskbarLayout::compareBar, scalesOf(resolution).background),
        [&art](juce::Image& cell, int index)
        { art.paintState(cell, TaskbarLayout::CompareState::fromIndex(index)); });
}

bool ArtworkGenerator::writeGlow(const juce::File& folder) const
{
    const auto size = cellSize(kGlowDesignBounds, glowScale);
    // Cleared ARGB, so whatever GlowArt leaves unpainted stays transparent.
    juce::Image image(juce::Image::ARGB, size.x, size.y, true);
    GlowArt::paint(image);
    return StripWriter::writePng(
        image, folder.getChildFile(FilmstripImageSet::fileName("Ondrel_Glow", Resolution::standard)));
}

bool ArtworkGenerator::writeControls(const juce::File& stripFolder, Resolution resolution) const
{
    const auto& scales = scalesOf(resolution);
    for (const auto& entry : getSliderSpecs())
    {
        // A rotary wider than 200 units is taken to be the porthole, with its own scale and
        // painter. At high resolution 100 units become 120 pixels on an ordinary control but 100
        // on the logo.
        const bool isLogo = entry.kind == SliderSpec::rotary && entry.bounds.getWidth() > 200.0f;
        const auto size = cellSize(entry.bounds, isLogo ? scales.logo : scales.control);
        const auto paint = [&](juce::Image& cell, int frame)
        {
            if (isLogo)
                PortholeArt::paintFrame(cell, entry, frame);
            else
                ControlArt::paintFrame(cell, entry, frame);
        };
        if (!StripWriter::write(stripFolder, juce::String(entry.name) + "_filmstrip", resolution, size,
                                paint))
            return false;
    }
    return true;
}

bool ArtworkGenerator::writeShadows(const juce::File& stripFolder) const
{
    const auto& entries = getSliderSpecs();
    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
    {
        // A shadow refers to its control by index, so reordering the slider table without the
        // shadow table would pair shadows with the wrong controls. The strip takes the control's
        // name but the shadow's own bounds.
        const auto& control = entries[(size_t)shadow.control];
        const auto paint = [&](juce::Image& cell, int frame)
        { ShadowArt::paintFrame(cell, shadow, control, frame); };
        if (!StripWriter::write(stripFolder, juce::String(control.name) + "_shadow_filmstrip",
                                FilmstripImageSet::Resolution::standard, cellSize(shadow.bounds, shadowScale),
                                paint))
            return false;
    }
    return true;
}
