#pragma once

#include <cstdint>
#include <vector>

/**
    Reads back what the screen (the X server's, or Windows') shows in part of a window, the windows
    embedded in it included: a hosted plug-in draws its editor into a window of its own inside the
    host's, which the host's own painting never sees.

    Kept apart from JUCE's headers, whose names clash with Xlib's and Windows' macros.
*/
namespace WindowCapture
{
struct Pixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb; // row by row, opaque
};

/** The pixels of the area (x, y, width, height) of the native window `window` (an X window or an
    HWND, which a Windows `long` cannot hold), in the window's own pixels; empty when there is no
    display or the window cannot be read. */
Pixels capture(std::uintptr_t window, int x, int y, int width, int height);
} // namespace WindowCapture
