#include "ArtworkGenerator.h"

#include "BackgroundArt.h"
#include "ControlArt.h"
#include "FilmstripRenderer.h"
#include "GlowArt.h"
#include "PortholeArt.h"
#include "ShadowArt.h"
#include "StripWriter.h"

juce::Point<int> ArtworkGenerator::cellSize(juce::Rectangle<float> bounds, float scale)
{
    return {juce::jmax(1, juce::roundToInt(bounds.getWidth() * scale)),
            juce::jmax(1, juce::roundToInt(bounds.getHeight() * scale))};
}

bool ArtworkGenerator::writeAll(const juce::File& resourceFolder) const
{
    const auto stripFolder = resourceFolder.getChildFile("Filmstrips");
    return stripFolder.createDirectory() && writeBackground(resourceFolder) && writeGlow(resourceFolder) &&
           writeControls(stripFolder) && writeShadows(stripFolder);
}

bool ArtworkGenerator::writeBackground(const juce::File& folder) const
{
    // Opaque, so it is stored without an alpha channel: a quarter less to read and decode.
    const auto size = cellSize({BackgroundArt::designWidth, BackgroundArt::designHeight}, backgroundScale);
    juce::Image image(juce::Image::RGB, size.x, size.y, true);
    BackgroundArt(font).paint(image);
    return StripWriter::writePng(image, folder.getChildFile("Ondrel_Base.png"));
}

bool ArtworkGenerator::writeGlow(const juce::File& folder) const
{
    const auto size = cellSize(kGlowDesignBounds, glowScale);
    juce::Image image(juce::Image::ARGB, size.x, size.y, true);
    GlowArt::paint(image);
    return StripWriter::writePng(image, folder.getChildFile("Ondrel_Glow.png"));
}

bool ArtworkGenerator::writeControls(const juce::File& stripFolder) const
{
    for (const auto& entry : getSliderSpecs())
    {
        const bool isLogo = entry.kind == SliderSpec::rotary && entry.bounds.getWidth() > 200.0f;
        const auto size = cellSize(entry.bounds, isLogo ? logoScale : controlScale);
        const auto paint = [&](juce::Image& cell, int frame)
        {
            if (isLogo)
                PortholeArt::paintFrame(cell, entry, frame);
            else
                ControlArt::paintFrame(cell, entry, frame);
        };
        if (!StripWriter::write(stripFolder, juce::String(entry.name) + "_filmstrip", size, paint))
            return false;
    }
    return true;
}

bool ArtworkGenerator::writeShadows(const juce::File& stripFolder) const
{
    const auto& entries = getSliderSpecs();
    for (const auto& shadow : FilmstripRenderer::getShadowStripSpecs())
    {
        const auto& control = entries[(size_t)shadow.control];
        const auto paint = [&](juce::Image& cell, int frame)
        { ShadowArt::paintFrame(cell, shadow, control, frame); };
        if (!StripWriter::write(stripFolder, juce::String(control.name) + "_shadow_filmstrip",
                                cellSize(shadow.bounds, shadowScale), paint))
            return false;
    }
    return true;
}
