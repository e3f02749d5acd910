#include "NonParameterStateWatcher.h"

namespace
{
// The type JUCE's parameter tree gives the child that holds each parameter's value.
const juce::Identifier kParamType{"PARAM"};
} // namespace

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

void NonParameterStateWatcher::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier&)
{
    // Properties further down are the parameters' values, which reach the host as parameters.
    if (tree == state)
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
    return parent == state && !child.hasType(kParamType);
}

void NonParameterStateWatcher::handleAsyncUpdate()
{
    if (onChange)
        onChange();
}
