/*
 * Copies a rectangle of a window, as the screen shows it, into opaque 32-bit pixels, by one of two
 * implementations chosen at build time. On Windows the area is translated to screen coordinates,
 * blitted from the screen into a memory bitmap and read from that bitmap's bits. Elsewhere a
 * separate X connection, opened for each call, fetches the area as an XImage. Both return empty
 * Pixels, with width and height 0, for a size that is not positive or a failed read.
 */
#include "WindowCapture.h"

#include <memory>

#ifdef _WIN32
#ifndef NOMINMAX // MinGW's C++ headers define it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace WindowCapture
{
Pixels capture(std::uintptr_t window, int x, int y, int width, int height)
{
    const auto handle = reinterpret_cast<HWND>(window);
    if (width <= 0 || height <= 0)
        return {};

    // Read from the screen rather than the window's own surface: the plug-in's child window draws
    // where the host's never does.
    POINT origin{x, y};
    if (!ClientToScreen(handle, &origin))
        return {};
    const std::unique_ptr<std::remove_pointer_t<HDC>, void (*)(HDC)> screen(GetDC(nullptr), [](HDC dc)
                                                                            { ReleaseDC(nullptr, dc); });
    const std::unique_ptr<std::remove_pointer_t<HDC>, BOOL(WINAPI*)(HDC)> memory(
        CreateCompatibleDC(screen.get()), DeleteDC);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap owns the memory behind `bits`, so the pixels must be copied out before it goes.
    // Declared last, it is destroyed before the two device contexts.
    const std::unique_ptr<std::remove_pointer_t<HBITMAP>, BOOL(WINAPI*)(HGDIOBJ)> bitmap(
        CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0), DeleteObject);
    if (screen == nullptr || memory == nullptr || bitmap == nullptr)
        return {};

    const auto previous = SelectObject(memory.get(), bitmap.get());
    const auto copied = BitBlt(memory.get(), 0, 0, width, height, screen.get(), origin.x, origin.y, SRCCOPY);
    // GDI may batch drawing calls; without the flush, `bits` could be read before the blit has
    // landed.
    GdiFlush();
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // before any return.
    SelectObject(memory.get(), previous);
    if (!copied)
        return {};

    const auto* source = static_cast<const std::uint32_t*>(bits);
    Pixels pixels{width, height, {}};
    pixels.argb.reserve((size_t)width * (size_t)height);
    // 32-bit rows have no padding, so one index runs through the whole image. The top byte is
    // replaced: 0x00123456 becomes 0xff123456.
    for (size_t i = 0; i < (size_t)width * (size_t)height; ++i)
        pixels.argb.push_back(0xff000000u | (source[i] & 0xffffffu));
    return pixels;
}
} // namespace WindowCapture

#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
struct ImageDeleter
{
    void operator()(XImage* image) const { XDestroyImage(image); } // a macro: no function to point at
};
} // namespace

namespace WindowCapture
{
Pixels capture(std::uintptr_t window, int x, int y, int width, int height)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (display == nullptr || width <= 0 || height <= 0)
        return {};

    XSync(display.get(), False);
    const std::unique_ptr<XImage, ImageDeleter> image(XGetImage(
        display.get(), (Window)window, x, y, (unsigned int)width, (unsigned int)height, AllPlanes, ZPixmap));
    if (image == nullptr)
        return {};

    Pixels pixels{width, height, {}};
    pixels.argb.reserve((size_t)width * (size_t)height);
    // XGetPixel deals with the image's row padding and byte order, which a plain index would not.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.argb.push_back(0xff000000u |
                                  (std::uint32_t)(XGetPixel(image.get(), column, row) & 0xffffffu));
    return pixels;
}
} // namespace WindowCapture
#endif
