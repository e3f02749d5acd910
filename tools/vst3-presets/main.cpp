// ondrel-vst3-presets: writes one VST3 preset file per factory preset into a folder, named as the
// taskbar names the preset ("001 - Abyssal Drift.vstpreset"), for VST3 hosts' preset browsers. Each
// holds the state a fresh instance has after loading the preset, marked as a host preset, so that a
// host applying it sets the parameters and the current preset and keeps the MIDI bindings.
//
// usage: ondrel-vst3-presets OUTPUT_FOLDER

#include "PluginProcessor.h"
#include "VstPresetFile.h"

#include <iostream>

namespace
{
/** A file name for a preset's label: the characters file systems or hosts refuse become "_". */
juce::String fileNameFor(const juce::String& label)
{
    return label.replaceCharacters("\\/:*?\"<>|", "_________") + ".vstpreset";
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ondrel-vst3-presets OUTPUT_FOLDER\n";
        return 2;
    }
    const auto folder =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto classId = VstPresetFile::componentClassId(JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    const auto count =
        (int)TLOndrelUnderwaterEffectAudioProcessor().getPresetManager().factoryPresets().size();
    for (int index = 0; index < count; ++index)
    {
        TLOndrelUnderwaterEffectAudioProcessor processor;
        auto& presets = processor.getPresetManager();
        presets.loadFactoryPreset(index);
        juce::MemoryBlock state;
        processor.getStateAsHostPreset(state);

        const auto file = folder.getChildFile(fileNameFor(presets.factoryPresets()[(size_t)index].name));
        const auto bytes = VstPresetFile::create(classId, state);
        if (!file.replaceWithData(bytes.getData(), bytes.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
