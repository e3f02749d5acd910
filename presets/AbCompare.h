#pragma once

#include "PluginState.h"
#include "PresetManager.h"

/**
    The A/B compare: two complete sounds (every parameter and the current preset), one of which
    plays. Switching keeps the playing sound in its slot and plays the other; copying makes the
    slot that is not playing equal to the one that is. A new instance starts with both slots as its
    sound.

    The slots are part of the plug-in state, so the host saves and restores them with the project:
    the playing slot is the parameters themselves, the other one a child of the state tree. MIDI
    bindings belong to the instance, not to a slot. A switch sets the parameters as the window does
    (each change reaches the engine through the parameters' smoothing, and the host hears of it),
    and the changed slots tell the host that the project changed. A switch and a copy are each one
    change of the plug-in state (see PluginState::changeAsOne()): a host saving on another thread
    stores the parameters and the slots from the same side of it.

    Everything here runs on the message thread.
*/
class AbCompare
{
public:
    enum class Slot
    {
        a,
        b
    };

    /** Adds the slots to the state if it has none, both as the current sound. Both must outlive
        this object. */
    AbCompare(PluginState& state, PresetManager& presets);

    /** The slot that plays. */
    Slot getActiveSlot() const;

    /** Plays the other slot; the sound that played stays in its slot. */
    void switchSlots();

    /** Makes the slot that is not playing the sound that plays. */
    void copyActiveToInactive();

    /** The slots as the state holds them, and putting such a copy back: for the edit history, which
        takes the playing slot from the parameters. */
    juce::ValueTree getSlots() const;
    void setSlots(const juce::ValueTree& slots);

    /** Gives a state restored from a project saved without slots (before they existed) both slots
        as its sound, before it replaces the plug-in's state. */
    void addSlotsIfMissing(juce::ValueTree& restoredState) const;

private:
    static juce::ValueTree makeSlots(Slot active, juce::ValueTree inactiveSound);

    PluginState& state;
    PresetManager& presets;

    JUCE_DECLARE_NON_COPYABLE(AbCompare)
};
