#!/usr/bin/env python3
"""Sends the mouse and keyboard input a user would, through the X server's XTest extension.

Each argument is one action, carried out in order with a short pause after each:
  click:X,Y    move the pointer to root-window pixel X,Y and click the left button
  type:TEXT    type TEXT, letter by letter (lower-case letters, digits and spaces)
  key:NAME     press and release the key with X keysym NAME (Return, Escape, Down, ...)

usage: xtest_input.py ACTION...
"""

import ctypes
import ctypes.util
import sys
import time

PAUSE_SECONDS = 0.15


def load(name):
    path = ctypes.util.find_library(name)
    if path is None:
        raise OSError(f"lib{name} is not installed")
    return ctypes.CDLL(path)


x11, xtst = load("X11"), load("Xtst")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def press_key(display, name):
    keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    if keycode == 0:
        raise ValueError(f"no key for {name}")
    xtst.XTestFakeKeyEvent(display, keycode, True, 0)
    xtst.XTestFakeKeyEvent(display, keycode, False, 0)


def click(display, where):
    x, y = (int(v) for v in where.split(","))
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    x11.XFlush(display)
    time.sleep(PAUSE_SECONDS)
    xtst.XTestFakeButtonEvent(display, 1, True, 0)
    xtst.XTestFakeButtonEvent(display, 1, False, 0)


def type_text(display, text):
    for letter in text:
        press_key(display, "space" if letter == " " else letter)
        x11.XFlush(display)
        time.sleep(PAUSE_SECONDS / 3)


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display")
        return 2
    actions = {"click": click, "type": type_text, "key": press_key}
    try:
        for argument in sys.argv[1:]:
            kind, _, value = argument.partition(":")
            if kind not in actions:
                print(f"unknown action {argument}")
                return 2
            actions[kind](display, value)
            x11.XFlush(display)
            time.sleep(PAUSE_SECONDS)
    finally:
        x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
