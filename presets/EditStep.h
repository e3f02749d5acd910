#pragma once

#include "SoundSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/**
    What one action of the user's changed, with the values before and after it: the parameters it
    moved, the properties of the state's root it changed (the current preset) and the A/B slots,
    where it changed them. Whatever the action left alone is not in it, so that undoing the action
    puts back only what the action changed: a parameter that automation, a bound controller or the
    host's own controls moved meanwhile stays where they put it.
*/
struct EditStep
{
    struct ParameterChange
    {
        /** The parameter's index in the processor's list. */
        int index;
        /** Normalised values. */
        float before, after;
    };

    struct PropertyChange
    {
        juce::Identifier name;
        /** Void where the root had no such property. */
        juce::var before, after;
    };

    std::vector<ParameterChange> parameters;
    std::vector<PropertyChange> properties;
    /** Both invalid where the action left the slots alone. */
    juce::ValueTree slotsBefore, slotsAfter;

    /** What happened between two sounds, each with the slots as they were then. */
    static EditStep between(const SoundSnapshot& soundBefore, const juce::ValueTree& slotsBefore,
                            const SoundSnapshot& soundAfter, const juce::ValueTree& slotsAfter);

    /** The step that takes this one back: every "before" and "after" swapped. */
    EditStep reversed() const;

    /** Adds a later change of a parameter: one this step already changed keeps its "before" and
        takes the new "after". */
    void addParameterChange(const ParameterChange& change);

    bool isEmpty() const;
};
