#pragma once

/**
    Whether the tests can open JUCE windows: there is an X display, made ready for JUCE before any
    test starts. On a bare X server (Xvfb, with no window manager) JUCE names window-manager atoms
    (WM_PROTOCOLS, WM_STATE...) without creating them, and X rejects a property named by an atom
    that does not exist; a window manager would have created them. JUCE looks its atoms up once, when it first
    connects, so this happens while the test program loads.
*/
bool hasXDisplayForWindows();
