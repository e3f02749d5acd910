#pragma once

#include <juce_core/juce_core.h>

/**
    Writes a VST3 preset file (.vstpreset) as the VST3 SDK's PresetFile defines it: a header with
    the processor's class ID, the component state chunk, and the list of chunks.
*/
class VstPresetFile
{
public:
    /** The class ID JUCE's VST3 wrapper gives the processor component of a plug-in with these
        manufacturer and plug-in codes (JucePlugin_ManufacturerCode, JucePlugin_PluginCode), as the
        32 hexadecimal digits preset files carry: the wrapper's own ID, not the one of a VST2 it
        could replace. */
    static juce::String componentClassId(juce::uint32 manufacturerCode, juce::uint32 pluginCode);

    /** The file's bytes for a component state. */
    static juce::MemoryBlock create(const juce::String& classId, const juce::MemoryBlock& componentState);
};
