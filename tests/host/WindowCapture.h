#pragma once

#include <cstdint>
#include <vector>

/**
    Reads back what the X server shows in part of a window, the windows embedded in it included: a
    hosted plug-in draws its editor into a window of its own inside the host's, which the host's own
    painting never sees.

    Kept apart from JUCE's headers, whose names clash with Xlib's macros.
*/
namespace WindowCapture
{
struct Pixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb; // row by row, opaque
};

/** The pixels of the area (x, y, width, height) of X window `window`, in the window's own pixels;
    empty when there is no display or the window cannot be read. */
Pixels capture(unsigned long window, int x, int y, int width, int height);
} // namespace WindowCapture
