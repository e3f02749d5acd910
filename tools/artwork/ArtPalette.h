#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The colours of the artwork: a deep-sea console lit by bioluminescent cyan. The value labels the
    editor draws on top are fixed (dark grey on the glass panels, light grey on dark ground), so the
    panels must stay light and the rest of the console dark.
*/
namespace ArtPalette
{
inline const juce::Colour surfaceTeal{0xff12616f};
inline const juce::Colour midWater{0xff0a3450};
inline const juce::Colour abyss{0xff040a1a};

inline const juce::Colour cyan{0xff4fe6f2};
inline const juce::Colour deepCyan{0xff0a8fa3};
inline const juce::Colour foam{0xffe9fbff};

inline const juce::Colour glassTop{0xffdcedf1};
inline const juce::Colour glassBottom{0xffb7d3dd};
inline const juce::Colour glassInk{0xff17303d};
inline const juce::Colour glassInkSoft{0xff3b5a69};

inline const juce::Colour consoleInk{0xffb8d6e0};
inline const juce::Colour consoleInkSoft{0xff6f92a1};
inline const juce::Colour consoleMetal{0xff1c2f3c};
inline const juce::Colour consoleDeep{0xff050d17};
} // namespace ArtPalette
