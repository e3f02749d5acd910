/*
 * Copies the parameters' values and the current preset out of the plug-in state, converts them to
 * and from a tree, and puts them back. Values are matched to parameters by position, so a snapshot
 * fits only a processor with the same parameter order; the tree matches them by ID instead. A
 * snapshot holds normalised values, a tree plain ones.
 */
#include "SoundSnapshot.h"

#include "FiniteNumber.h"
#include "StateIdentifiers.h"

namespace
{
const juce::Array<juce::AudioProcessorParameter*>& parametersOf(const PluginState& state)
{
    return state.parameters.processor.getParameters();
}
} // namespace

SoundSnapshot SoundSnapshot::capture(const PluginState& state)
{
    SoundSnapshot sound;
    for (auto* parameter : parametersOf(state))
        sound.values.push_back(parameter->getValue());
    sound.presetIndex = state.getProperty(StateIds::presetIndex);
    sound.presetName = state.getProperty(StateIds::presetName);
    return sound;
}

SoundSnapshot SoundSnapshot::fromTree(const juce::ValueTree& tree, const PluginState& state)
{
    SoundSnapshot sound;
    for (auto* parameter : parametersOf(state))
    {
        // Stays null for a parameter without an ID or range; such a parameter takes its default.
        // `value` can hold a number only when `ranged` is set, which makes the dereference below
        // valid.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const auto value =
            ranged != nullptr ? FiniteNumber::parse(tree[ranged->getParameterID()].toString()) : std::nullopt;
        // convertTo0to1 limits the value to the range and snaps it to the parameter's steps.
        sound.values.push_back(value.has_value() ? ranged->convertTo0to1(*value)
                                                 : parameter->getDefaultValue());
    }
    sound.presetIndex = tree.getProperty(StateIds::presetIndex);
    sound.presetName = tree.getProperty(StateIds::presetName);
    return sound;
}

juce::ValueTree SoundSnapshot::toTree(const juce::Identifier& type, const PluginState& state) const
{
    juce::ValueTree tree(type);
    if (!presetIndex.isVoid())
        tree.setProperty(StateIds::presetIndex, presetIndex, nullptr);
    if (!presetName.isVoid())
        tree.setProperty(StateIds::presetName, presetName, nullptr);

    const auto& parameters = parametersOf(state);
    // The smaller count bounds the loop, so a default-constructed snapshot with no values writes
    // no parameters.
    for (int i = 0; i < juce::jmin(parameters.size(), (int)values.size()); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]))
            tree.setProperty(ranged->getParameterID(), ranged->convertFrom0to1(values[(size_t)i]), nullptr);
    return tree;
}

void SoundSnapshot::apply(PluginState& state, PresetManager& presets) const
{
    const auto& parameters = parametersOf(state);
    for (int i = 0; i < juce::jmin(parameters.size(), (int)values.size()); ++i)
    {
        auto* parameter = parameters[i];
        // The comparison is exact: a parameter already at its value gets no gesture and no host
        // notification.
        if (parameter->getValue() == values[(size_t)i])
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(values[(size_t)i]);
        parameter->endChangeGesture();
    }

    state.setOrRemoveProperty(StateIds::presetIndex, presetIndex);
    state.setOrRemoveProperty(StateIds::presetName, presetName);
    // Reads the two properties back from the state, so it must follow their writing. It updates
    // the manager at once; the call below tells the listeners later.
    presets.syncWithStoredPresetIndex();
    presets.storedPresetMayHaveChanged(); // the windows show the preset's name again
}
