#include "AbCompare.h"

#include "SoundSnapshot.h"
#include "StateIdentifiers.h"

namespace
{
constexpr const char* kLetterA = "A";
constexpr const char* kLetterB = "B";
} // namespace

AbCompare::AbCompare(PluginState& pluginState, PresetManager& presetManager)
    : state(pluginState), presets(presetManager)
{
    if (!state.getChild(StateIds::abCompare).isValid())
        copyActiveToInactive();
}

AbCompare::Slot AbCompare::getActiveSlot() const
{
    // Anything but "B" (a slot-less or damaged state) is A, where every sound starts.
    // Read on every tick of a window: the property alone, not a copy of the slots.
    return state.getChildProperty(StateIds::abCompare, StateIds::abActive).toString() == kLetterB ? Slot::b
                                                                                                  : Slot::a;
}

void AbCompare::switchSlots()
{
    // One change: a host saving in between would store the parameters of one slot with the slots of
    // the other, and lose a sound.
    state.changeAsOne(
        [this]
        {
            const auto playing = SoundSnapshot::capture(state);
            const auto other = state.getChild(StateIds::abCompare).getChildWithName(StateIds::abSlot);
            SoundSnapshot::fromTree(other, state).apply(state, presets);
            const auto next = getActiveSlot() == Slot::a ? Slot::b : Slot::a;
            state.replaceChild(makeSlots(next, playing.toTree(StateIds::abSlot, state)));
        });
}

void AbCompare::copyActiveToInactive()
{
    state.changeAsOne(
        [this]
        {
            const auto copy =
                makeSlots(getActiveSlot(), SoundSnapshot::capture(state).toTree(StateIds::abSlot, state));
            // An unchanged copy is no change the host must save.
            if (!copy.isEquivalentTo(getSlots()))
                state.replaceChild(copy);
        });
}

juce::ValueTree AbCompare::getSlots() const
{
    return state.getChild(StateIds::abCompare);
}

void AbCompare::setSlots(const juce::ValueTree& slots)
{
    if (slots.hasType(StateIds::abCompare))
        state.replaceChild(slots.createCopy());
}

void AbCompare::addSlotsIfMissing(juce::ValueTree& restoredState) const
{
    if (restoredState.getChildWithName(StateIds::abCompare).isValid())
        return;

    juce::ValueTree sound(StateIds::abSlot);
    for (const auto& id : {StateIds::presetIndex, StateIds::presetName})
        if (restoredState.hasProperty(id))
            sound.setProperty(id, restoredState[id], nullptr);
    for (const auto& child : restoredState)
    {
        // Only our parameters' IDs become attribute names: any other text could make the saved
        // project unreadable.
        const auto id = child[StateIds::paramId].toString();
        if (child.hasType(StateIds::param) && child.hasProperty(StateIds::paramValue) &&
            state.parameters.getParameter(id) != nullptr)
            sound.setProperty(id, child[StateIds::paramValue], nullptr);
    }
    restoredState.appendChild(makeSlots(Slot::a, sound), nullptr);
}

juce::ValueTree AbCompare::makeSlots(Slot active, juce::ValueTree inactiveSound)
{
    juce::ValueTree slots(StateIds::abCompare,
                          {{StateIds::abActive, active == Slot::b ? kLetterB : kLetterA}});
    slots.appendChild(inactiveSound, nullptr);
    return slots;
}
