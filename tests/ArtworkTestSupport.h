#pragma once

#include "FilmstripRenderer.h"

#include <juce_graphics/juce_graphics.h>

/** The picture set the build drew, as the tests' own processors find it (build/Resources). */
inline juce::File builtResourceFolder()
{
    return FilmstripRenderer::findResourceFolder(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

/** One decoded picture set, loaded once for all the tests of a process. */
inline const FilmstripRenderer& builtImages()
{
    static const FilmstripRenderer images = []
    {
        FilmstripRenderer loaded;
        loaded.loadImages(builtResourceFolder());
        return loaded;
    }();
    return images;
}

/** The cell of a strip that shows `frame`, as an image of its own (the quarter's width is a
    multiple of 32 in our set, so cells start on whole pixels). */
inline juce::Image cellOf(const std::array<juce::Image, 4>& quarters, int frame)
{
    const auto& strip = quarters[(size_t)(frame / 32)];
    const int cellWidth = strip.getWidth() / 32;
    return strip.getClippedImage({(frame % 32) * cellWidth, 0, cellWidth, strip.getHeight()});
}
