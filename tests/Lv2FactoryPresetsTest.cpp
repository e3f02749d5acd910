#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
/** One preset of the built LV2 bundle, as an LV2 host reads it. */
struct Lv2Preset
{
    juce::String uri, label;
};

using Node = std::unique_ptr<LilvNode, decltype(&lilv_node_free)>;

/** The bundle next to the built LV2 binary, read with lilv as hosts read it: only that bundle, so
    that a copy installed elsewhere cannot stand in for this build's. */
class Lv2Bundle
{
public:
    Lv2Bundle()
    {
        const auto folder = juce::File(ONDREL_LV2_BINARY).getParentDirectory().getFullPathName() + "/";
        const Node bundle(lilv_new_file_uri(world.get(), nullptr, folder.toRawUTF8()), lilv_node_free);
        lilv_world_load_bundle(world.get(), bundle.get());
    }

    /** The presets the plug-in's description relates to it, in URI order. */
    std::vector<Lv2Preset> presets() const
    {
        std::vector<Lv2Preset> found;
        const Node pluginUri(uri(JucePlugin_LV2URI)), presetClass(uri(LV2_PRESETS__Preset));
        const auto* plugin =
            lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), pluginUri.get());
        if (plugin == nullptr)
            return found;

        auto* related = lilv_plugin_get_related(plugin, presetClass.get());
        for (auto i = lilv_nodes_begin(related); !lilv_nodes_is_end(related, i);
             i = lilv_nodes_next(related, i))
            found.push_back(read(lilv_nodes_get(related, i)));
        lilv_nodes_free(related);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.uri < b.uri; });
        return found;
    }

private:
    Node uri(const char* text) const { return Node(lilv_new_uri(world.get(), text), lilv_node_free); }

    Lv2Preset read(const LilvNode* preset) const
    {
        lilv_world_load_resource(world.get(), preset);
        const Node labelKey(uri(LILV_NS_RDFS "label"));
        const Node label(lilv_world_get(world.get(), preset, labelKey.get(), nullptr), lilv_node_free);
        return {lilv_node_as_uri(preset),
                label != nullptr ? juce::String::fromUTF8(lilv_node_as_string(label.get())) : juce::String()};
    }

    std::unique_ptr<LilvWorld, decltype(&lilv_world_free)> world{lilv_world_new(), lilv_world_free};
};
} // namespace

// A host's preset menu and the window's preset list name the factory presets alike: the n-th LV2
// preset, which asks for program n and so loads the window's n-th preset, is labelled with that
// preset's name, under the URI hosts have stored in their sessions since the presets first shipped.
// (host_check applies one of them and hears the preset its label names.)
TEST(Lv2FactoryPresets, EachIsLabelledAsTheWindowNamesThePresetItLoads)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    const auto& window = processor.getPresetManager().factoryPresets();
    ASSERT_EQ(window.size(), 250u);

    const auto presets = Lv2Bundle().presets();
    ASSERT_EQ(presets.size(), window.size());
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto number = static_cast<int>(i) + 1;
        EXPECT_EQ(presets[i].uri, JucePlugin_LV2URI ":factory" + juce::String(number).paddedLeft('0', 3));
        EXPECT_EQ(presets[i].label, window[i].name) << presets[i].uri;
    }
}
