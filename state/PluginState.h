#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The plug-in's state as the parts around the processor see it: the parameter tree, the properties
    of its state tree's root (the current preset, the window's size) and the children that are not
    the parameters' own (the A/B slots).

    A host may save the state from a thread of its own while the message thread edits the root;
    every edit made here holds the lock the processor holds while it copies the state, so a save
    never sees half an edit, and changeAsOne() makes a change of several parts one such edit. The
    processor owns the state; the preset manager and the editor are handed it, and never the
    processor itself.
*/
class PluginState
{
public:
    /** Both must outlive this object. */
    PluginState(juce::AudioProcessorValueTreeState& parameterTree,
                juce::CriticalSection& lockForSaving) noexcept;

    /** A property of the state tree's root, or `fallback` when it is absent. */
    juce::var getProperty(const juce::Identifier& name, const juce::var& fallback = {}) const;

    /** Sets a property of the state tree's root. */
    void setProperty(const juce::Identifier& name, const juce::var& value);

    /** Removes a property of the state tree's root. */
    void removeProperty(const juce::Identifier& name);

    /** Sets a property of the state tree's root to `value`, or removes it when `value` is void (as
        getProperty() gives for an absent one). */
    void setOrRemoveProperty(const juce::Identifier& name, const juce::var& value);

    /** A copy of the state tree's child of type `type`; an invalid tree when it has none. */
    juce::ValueTree getChild(const juce::Identifier& type) const;

    /** A property of the state tree's child of type `childType`, read without copying the child;
        void when there is no such child or property. */
    juce::var getChildProperty(const juce::Identifier& childType, const juce::Identifier& name) const;

    /** Puts `child` in the state tree in place of its child of the same type. */
    void replaceChild(const juce::ValueTree& child);

    /** A copy of the state tree, made under the lock, with each parameter's current value in its
        "PARAM" child. JUCE's tree holds a value only once it has changed since the tree was
        replaced, so a plain copy made after a host restored a state that left some parameters at
        their defaults would lack those; with every value written, each copy of the same settings is
        the same. */
    juce::ValueTree copyWithEveryValue() const;

    /** Runs `change`, which may set parameters as well as edit the tree, as one edit: a host saving
        on another thread stores the state as it was before or as it is after, never in between.
        The parameters' listeners hear of their changes while the lock is held, as they do when a
        host restores a state; so no parameter listener may take this lock (a parameter tells of
        a change while it holds a lock of its own). Not for the audio thread. */
    void changeAsOne(const std::function<void()>& change);

    /** The parameter tree, for the parameters themselves. */
    juce::AudioProcessorValueTreeState& parameters;

private:
    juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE(PluginState)
};
