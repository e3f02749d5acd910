#include "XDisplaySupport.h"

// Kept apart from JUCE's headers: Xlib's macros (None, Bool, Status...) clash with JUCE's names.
#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
Display* openBareXDisplay()
{
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;

    for (const auto* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                             "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA"})
        XInternAtom(display, name, False);
    return display;
}

// The connection stays open for the whole run: an X server with no clients left resets and forgets
// its atoms.
Display* const heldConnection = openBareXDisplay();
} // namespace

bool hasXDisplayForWindows()
{
    return heldConnection != nullptr;
}
