#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    DM Sans, compiled into the plug-in: every text the window draws uses it, so that the window reads
    the same on every system whatever fonts are installed.
*/
namespace EmbeddedFont
{
/** DM Sans Regular at `height`. The typeface is made once per process and shared. */
juce::Font withHeight(float height);
} // namespace EmbeddedFont
