/*
 * Copies a rectangle of an X window into opaque pixels over a display connection that lives only
 * for the call. Without a display, a positive size or an image, the result is an empty Pixels.
 */
#include "WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
struct ImageDeleter
{
    void operator()(XImage* image) const { XDestroyImage(image); } // a macro: no function to point at
};
} // namespace

namespace WindowCapture
{
Pixels capture(unsigned long window, int x, int y, int width, int height)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    // Sizes are tested before the casts below, where -1 would turn into a huge unsigned number.
    if (display == nullptr || width <= 0 || height <= 0)
        return {};

    XSync(display.get(), False);
    const std::unique_ptr<XImage, ImageDeleter> image(XGetImage(
        display.get(), window, x, y, (unsigned int)width, (unsigned int)height, AllPlanes, ZPixmap));
    if (image == nullptr)
        return {};

    Pixels pixels{width, height, {}};
    pixels.argb.reserve((size_t)width * (size_t)height);
    // Alpha is forced to 0xff over the low 24 bits: 0x00123456 is stored as 0xff123456.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.argb.push_back(0xff000000u |
                                  (std::uint32_t)(XGetPixel(image.get(), column, row) & 0xffffffu));
    return pixels;
}
} // namespace WindowCapture
