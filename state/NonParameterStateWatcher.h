#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

/**
    Watches the plug-in's state tree for changes that no parameter carries: the properties of its
    root (the current preset's index and name; the window's size is left out) and its children other
    than the parameters' own (the MIDI bindings). Hosts save such state only when told, so each change is
   reported, once per turn of the message loop and always on the message thread, through `onChange`.

    A state the host restores itself (the tree replaced as a whole) is not reported: the host
    already knows it, and would otherwise mark a project as changed as soon as it is opened.
*/
class NonParameterStateWatcher : private juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    /** Listens to `stateTree` itself, so that it follows the tree when the state is replaced; the
        tree must outlive the watcher. */
    NonParameterStateWatcher(juce::ValueTree& stateTree, std::function<void()> onChange);
    ~NonParameterStateWatcher() override;

private:
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void handleAsyncUpdate() override;

    bool isNonParameterChild(const juce::ValueTree& parent, const juce::ValueTree& child) const;

    juce::ValueTree& state;
    const std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE(NonParameterStateWatcher)
};
