#pragma once

#include <juce_core/juce_core.h>

/**
    The character of a preset in three plain words, worked out from its settings rather than typed
    by hand, so that a preset is always filed where it sounds:

    - depth, from the depth filter's cutoff: shallow (250 Hz and up), mid, or deep (below 90 Hz);
    - space, from the reverb: dry while the wet level is below 42 %; otherwise room for the three
      shorter modes (up to 6 s) with a pre-delay below 50 ms, vast for the two longest (12 and 16 s)
      with a pre-delay of 50 ms or more, and hall for everything between;
    - motion, from how fast the sound moves: fast when the LFO runs at 0.5 Hz or more or the waves
      at 0.9 Hz or more; still when the LFO sweeps slowly (its rate times its depth over 50 % below
      0.12 Hz) and the waves run below 0.3 Hz; slow otherwise.

    The bounds split the factory bank into groups of a useful size each, a fifth to a half of it.
*/
struct PresetCharacter
{
    enum class Depth
    {
        shallow,
        mid,
        deep
    };
    enum class Space
    {
        dry,
        room,
        hall,
        vast
    };
    enum class Motion
    {
        still,
        slow,
        fast
    };

    static constexpr int numDepths = 3, numSpaces = 4, numMotions = 3;

    /** The settings the character is made from, in their own units (percent, choice index, ms, Hz). */
    struct Settings
    {
        float depth, spaceMode, preDelay, wet, lfoRate, lfoDepth, wavesRate;
    };

    Depth depth;
    Space space;
    Motion motion;

    static PresetCharacter of(const Settings& settings);

    static const char* nameOf(Depth depth);
    static const char* nameOf(Space space);
    static const char* nameOf(Motion motion);

    bool operator==(const PresetCharacter& other) const
    {
        return depth == other.depth && space == other.space && motion == other.motion;
    }
};
