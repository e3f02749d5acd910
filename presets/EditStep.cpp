/*
 * Works out what changed between two states of the sound and holds it as a step that can be turned
 * round or extended. between() compares parameter values by position and keeps the ones that
 * differ, while reversed() swaps the two sides without touching the original step.
 */
#include "EditStep.h"

#include "StateIdentifiers.h"

#include <algorithm>

namespace
{
void addIfChanged(std::vector<EditStep::PropertyChange>& changes, const juce::Identifier& name,
                  const juce::var& before, const juce::var& after)
{
    // Of the same type too: an absent preset index reads as 0 to a plain comparison, which is the
    // first factory preset.
    if (!before.equalsWithSameType(after))
        changes.push_back({name, before, after});
}
} // namespace

EditStep EditStep::between(const SoundSnapshot& soundBefore, const juce::ValueTree& slotsBefore,
                           const SoundSnapshot& soundAfter, const juce::ValueTree& slotsAfter)
{
    EditStep step;
    // Stops at the shorter list: with 3 values before and 5 after, the last two yield no change
    // and neither list is read past its end.
    const auto count = std::min(soundBefore.values.size(), soundAfter.values.size());
    for (size_t i = 0; i < count; ++i)
        if (soundBefore.values[i] != soundAfter.values[i])
            step.parameters.push_back({(int)i, soundBefore.values[i], soundAfter.values[i]});

    addIfChanged(step.properties, StateIds::presetIndex, soundBefore.presetIndex, soundAfter.presetIndex);
    addIfChanged(step.properties, StateIds::presetName, soundBefore.presetName, soundAfter.presetName);

    // Compares contents, as two separate trees can hold equal slots. A copied ValueTree shares its
    // data, so altering a tree passed in here would alter the step too.
    if (!slotsBefore.isEquivalentTo(slotsAfter))
    {
        step.slotsBefore = slotsBefore;
        step.slotsAfter = slotsAfter;
    }
    return step;
}

EditStep EditStep::reversed() const
{
    EditStep back;
    for (const auto& change : parameters)
        back.parameters.push_back({change.index, change.after, change.before});
    for (const auto& change : properties)
        back.properties.push_back({change.name, change.after, change.before});
    back.slotsBefore = slotsAfter;
    back.slotsAfter = slotsBefore;
    return back;
}

void EditStep::addParameterChange(const ParameterChange& change)
{
    // Keeps one entry per index: 0.2 to 0.5, then 0.5 to 0.7, becomes 0.2 to 0.7.
    const auto same = std::find_if(parameters.begin(), parameters.end(),
                                   [&change](const auto& known) { return known.index == change.index; });
    if (same != parameters.end())
        same->after = change.after;
    else
        parameters.push_back(change);
}

// An entry whose value has returned to its "before" still counts as content.
bool EditStep::isEmpty() const
{
    return parameters.empty() && properties.empty() && !slotsBefore.isValid() && !slotsAfter.isValid();
}
