#include "NonParameterStateWatcher.h"

#include "StateIdentifiers.h"

NonParameterStateWatcher::NonParameterStateWatcher(juce::ValueTree& stateTree, std::function<void()> callback)
    : state(stateTree), onChange(std::move(callback))
{
    state.addListener(this);
}

NonParameterStateWatcher::~NonParameterStateWatcher()
{
    state.removeListener(this);
    cancelPendingUpdate();
}

void NonParameterStateWatcher::valueTreePropertyChanged(juce::ValueTree& tree,
                                                        const juce::Identifier& property)
{
    // The window's size is saved with the project but is no change to the sound: a host that marked
    // the project as changed whenever a window opened (hosts' wrappers fit it by a pixel) or was
    // resized would ask to save for nothing.
    if (tree == state && property != StateIds::editorWidth && property != StateIds::editorHeight)
        triggerAsyncUpdate();
}

void NonParameterStateWatcher::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isNonParameterChild(parent, child))
        triggerAsyncUpdate();
}

void NonParameterStateWatcher::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (isNonParameterChild(parent, child))
        triggerAsyncUpdate();
}

bool NonParameterStateWatcher::isNonParameterChild(const juce::ValueTree& parent,
                                                   const juce::ValueTree& child) const
{
    return parent == state && !child.hasType(StateIds::param);
}

void NonParameterStateWatcher::handleAsyncUpdate()
{
    if (onChange)
        onChange();
}
