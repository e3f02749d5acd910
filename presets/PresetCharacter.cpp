/*
 * Sorts a preset's settings into three classes by fixed bounds. of() takes depth, space and motion
 * from separate functions that share no settings, so one word never sways another.
 */
#include "PresetCharacter.h"

#include "ParameterTable.h"

namespace
{
constexpr float kShallowFromHz = 250.0f, kDeepBelowHz = 90.0f;

// The modes up to "Medium" (6 s) make rooms, those from "Deep" (12 s) on vast spaces.
constexpr int kLongestRoomMode = 2, kShortestVastMode = 4;
constexpr float kDryBelowWet = 42.0f, kFarPreDelayMs = 50.0f;

constexpr float kFastLfoHz = 0.5f, kFastWavesHz = 0.9f;
constexpr float kStillSweepHz = 0.12f, kStillWavesHz = 0.3f, kSweepReferenceDepth = 50.0f;

PresetCharacter::Depth depthOf(const PresetCharacter::Settings& s)
{
    const auto cutoff = ParameterTable::depthCutoffHz(s.depth);
    // Values on a bound go to the shallower side: exactly 250 Hz is shallow and exactly 90 Hz is
    // mid.
    if (cutoff >= kShallowFromHz)
        return PresetCharacter::Depth::shallow;
    return cutoff < kDeepBelowHz ? PresetCharacter::Depth::deep : PresetCharacter::Depth::mid;
}

PresetCharacter::Space spaceOf(const PresetCharacter::Settings& s)
{
    // Tested first, so a wet level of 41 is dry even with the longest mode and pre-delay.
    if (s.wet < kDryBelowWet)
        return PresetCharacter::Space::dry;
    // The choice index arrives as a float; rounding keeps 1.9999 at 2, where a cast would give 1.
    const auto mode = juce::roundToInt(s.spaceMode);
    const auto far = s.preDelay >= kFarPreDelayMs;
    if (mode <= kLongestRoomMode && !far)
        return PresetCharacter::Space::room;
    // Mode 3 is always a hall, as are mode 1 at 60 ms and mode 5 at 20 ms.
    return mode >= kShortestVastMode && far ? PresetCharacter::Space::vast : PresetCharacter::Space::hall;
}

PresetCharacter::Motion motionOf(const PresetCharacter::Settings& s)
{
    if (s.lfoRate >= kFastLfoHz || s.wavesRate >= kFastWavesHz)
        return PresetCharacter::Motion::fast;
    // A deep sweep at a low rate moves the sound as much as a shallow one at a higher rate.
    const auto sweep = s.lfoRate * s.lfoDepth / kSweepReferenceDepth;
    // An LFO at 0.2 Hz and depth 25 gives 0.1, still if the waves are slow enough; depth 50 gives
    // 0.2, which is slow.
    return sweep < kStillSweepHz && s.wavesRate < kStillWavesHz ? PresetCharacter::Motion::still
                                                                : PresetCharacter::Motion::slow;
}
} // namespace

PresetCharacter PresetCharacter::of(const Settings& settings)
{
    return {depthOf(settings), spaceOf(settings), motionOf(settings)};
}

const char* PresetCharacter::nameOf(Depth depth)
{
    // Indexed by the enum's value, so names and enumerators must keep the same order and number.
    static const char* const names[] = {"shallow", "mid", "deep"};
    return names[static_cast<int>(depth)];
}

const char* PresetCharacter::nameOf(Space space)
{
    static const char* const names[] = {"dry", "room", "hall", "vast"};
    return names[static_cast<int>(space)];
}

const char* PresetCharacter::nameOf(Motion motion)
{
    static const char* const names[] = {"still", "slow", "fast"};
    return names[static_cast<int>(motion)];
}
