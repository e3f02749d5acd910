/*
 * Gives locked access to the state tree's root and children. Methods that touch the tree take the
 * lock themselves, and as JUCE's lock is re-entrant, a change run by changeAsOne() may call them.
 * Edits pass no undo manager, so they cannot be undone.
 */
#include "PluginState.h"

#include "StateIdentifiers.h"

PluginState::PluginState(juce::AudioProcessorValueTreeState& parameterTree,
                         juce::CriticalSection& lockForSaving) noexcept
    : parameters(parameterTree), lock(lockForSaving)
{
}

juce::var PluginState::getProperty(const juce::Identifier& name, const juce::var& fallback) const
{
    const juce::ScopedLock scope(lock);
    return parameters.state.getProperty(name, fallback);
}

void PluginState::setProperty(const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock scope(lock);
    parameters.state.setProperty(name, value, nullptr);
}

void PluginState::removeProperty(const juce::Identifier& name)
{
    const juce::ScopedLock scope(lock);
    parameters.state.removeProperty(name, nullptr);
}

void PluginState::setOrRemoveProperty(const juce::Identifier& name, const juce::var& value)
{
    // Only void removes: zero or an empty string is stored.
    if (value.isVoid())
        removeProperty(name);
    else
        setProperty(name, value);
}

juce::ValueTree PluginState::getChild(const juce::Identifier& type) const
{
    const juce::ScopedLock scope(lock);
    // A ValueTree is a handle to shared data, so without the copy the caller would read the live
    // child after the lock is released.
    return parameters.state.getChildWithName(type).createCopy();
}

juce::var PluginState::getChildProperty(const juce::Identifier& childType, const juce::Identifier& name) const
{
    const juce::ScopedLock scope(lock);
    return parameters.state.getChildWithName(childType).getProperty(name);
}

void PluginState::replaceChild(const juce::ValueTree& child)
{
    const juce::ScopedLock scope(lock);
    auto& tree = parameters.state;
    // The index is -1 when there is no such child, which addChild() takes as "append"; otherwise
    // the new child takes the old one's place.
    const auto index = tree.indexOf(tree.getChildWithName(child.getType()));
    if (index >= 0)
        tree.removeChild(index, nullptr);
    tree.addChild(child, index, nullptr);
}

juce::ValueTree PluginState::copyWithEveryValue() const
{
    const juce::ScopedLock saving(lock);
    auto stateCopy = parameters.copyState();
    // Each `child` is a handle, so setting it edits stateCopy. Values are written in the
    // parameter's own units: a mix at 0.5 is stored as 50.
    for (auto child : stateCopy)
        if (child.hasType(StateIds::param))
            if (const auto* parameter = parameters.getParameter(child[StateIds::paramId].toString()))
                child.setProperty(StateIds::paramValue, parameter->convertFrom0to1(parameter->getValue()),
                                  nullptr);
    return stateCopy;
}

void PluginState::changeAsOne(const std::function<void()>& change)
{
    const juce::ScopedLock scope(lock);
    change();
}
