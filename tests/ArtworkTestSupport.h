#pragma once

#include "FilmstripDecoder.h"

#include <juce_graphics/juce_graphics.h>

/** The picture set the build drew, as the tests' own editors find it (build/Resources). */
inline juce::File builtResourceFolder()
{
    return FilmstripImageSet::findResourceFolder(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

/** The built set at one resolution, decoded once and then held for all the tests of a process. */
inline const FilmstripImageSet&
builtImages(FilmstripImageSet::Resolution resolution = FilmstripImageSet::Resolution::standard)
{
    using Resolution = FilmstripImageSet::Resolution;
    static const auto standard = FilmstripDecoder::load(builtResourceFolder(), Resolution::standard);
    if (resolution == Resolution::standard)
        return standard;
    static const auto high = FilmstripDecoder::load(builtResourceFolder(), Resolution::high);
    return high;
}

/** The cell of a strip that shows `frame`, as an image of its own (the quarter's width is a
    multiple of 32 in our set, so cells start on whole pixels). */
inline juce::Image cellOf(const std::array<juce::Image, 4>& quarters, int frame)
{
    const auto& strip = quarters[(size_t)(frame / 32)];
    const int cellWidth = strip.getWidth() / 32;
    return strip.getClippedImage({(frame % 32) * cellWidth, 0, cellWidth, strip.getHeight()});
}
