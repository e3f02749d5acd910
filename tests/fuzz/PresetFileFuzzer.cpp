// Feeds arbitrary bytes to the "Load Preset..." door as a preset file, as a file traded on a forum
// or damaged on disk would arrive.
//
// Beyond surviving (no crash, hang or unbounded memory under ASan), a load must leave every
// parameter in range and finite, change nothing when it refuses the file, and what the plug-in then
// saves as a preset must load back to the same values.

#include "FuzzChecks.h"
#include "PresetFileHandlers.h"

#include <cstdint>
#include <unistd.h>
#include <vector>

namespace
{
using Processor = TLOndrelUnderwaterEffectAudioProcessor;

std::vector<float> valuesOf(Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

/** A folder of this process's own, so that parallel fuzzing jobs never share files. */
juce::File scratchFolder()
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getChildFile("ondrel-preset-fuzz-" + juce::String(static_cast<int>(getpid())));
    folder.createDirectory();
    return folder;
}

/** An instance reset to a fresh state, its presets kept in the scratch folder. */
struct Instance
{
    Instance() { presets.presetFolder = scratchFolder(); }

    ReusedProcessor processor;
    PresetManager& presets = processor.reset().getPresetManager();
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: they live until the fuzzer exits.
    static auto& first = *new Instance();
    static auto& second = *new Instance();
    static const auto folder = scratchFolder();
    static const auto input = folder.getChildFile("input.ondl");
    static const auto saved = folder.getChildFile("saved.ondl");

    auto& loaded = first.processor.reset();
    const auto before = valuesOf(loaded);
    require(input.replaceWithData(data, size), "the input file can be written");

    const auto outcome = PresetFileHandlers::loadPreset(first.presets, input);
    requireParametersInRange(loaded);
    const auto afterLoad = valuesOf(loaded);
    if (outcome.refusal.isNotEmpty())
    {
        require(!outcome.applied.has_value(), "a refused file is not applied");
        require(afterLoad == before, "a refused file changes nothing");
    }

    require(PresetFileHandlers::savePreset(first.presets, saved), "the current values can be saved");
    auto& reloaded = second.processor.reset();
    const auto reload = PresetFileHandlers::loadPreset(second.presets, saved);
    require(reload.refusal.isEmpty() && reload.applied == 20, "the plug-in loads its own preset");
    require(valuesOf(reloaded) == afterLoad, "a saved preset loads back to the same values");
    return 0;
}
