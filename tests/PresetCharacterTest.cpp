#include "ParameterTable.h"
#include "PresetCatalogue.h"
#include "PresetCharacter.h"
#include "PresetTestSupport.h"

#include <map>

namespace
{
using Depth = PresetCharacter::Depth;
using Space = PresetCharacter::Space;
using Motion = PresetCharacter::Motion;

/** A preset in the middle of every group's range; each case moves one setting. */
constexpr PresetCharacter::Settings kMiddle{70.0f, 3.0f, 40.0f, 50.0f, 0.2f, 45.0f, 0.4f};

std::string describe(const PresetCharacter& character)
{
    return (juce::String(PresetCharacter::nameOf(character.depth)) + " " +
            PresetCharacter::nameOf(character.space) + " " + PresetCharacter::nameOf(character.motion))
        .toStdString();
}
} // namespace

// Each bound of each aspect, from both sides.
TEST(PresetCharacter, GroupsFollowTheSettingsThatShapeTheSound)
{
    using S = PresetCharacter::Settings;
    struct Case
    {
        std::vector<std::pair<float S::*, float>> changes; // from kMiddle
        std::string expected;
    };
    const Case cases[] = {
        {{}, "mid hall slow"},
        // The cutoff is 250 Hz at a depth of 61.45 % and 90 Hz at 77.04 %.
        {{{&S::depth, 61.4f}}, "shallow hall slow"},
        {{{&S::depth, 61.5f}}, "mid hall slow"},
        {{{&S::depth, 77.0f}}, "mid hall slow"},
        {{{&S::depth, 77.1f}}, "deep hall slow"},
        {{{&S::wet, 41.9f}}, "mid dry slow"},
        {{{&S::wet, 30.0f}, {&S::spaceMode, 5.0f}, {&S::preDelay, 200.0f}}, "mid dry slow"},
        // "Medium" (6 s) and "Deep" (12 s), close and far.
        {{{&S::spaceMode, 2.0f}}, "mid room slow"},
        {{{&S::spaceMode, 2.0f}, {&S::preDelay, 50.0f}}, "mid hall slow"},
        {{{&S::spaceMode, 4.0f}}, "mid hall slow"},
        {{{&S::spaceMode, 4.0f}, {&S::preDelay, 50.0f}}, "mid vast slow"},
        {{{&S::lfoRate, 0.5f}}, "mid hall fast"},
        {{{&S::wavesRate, 0.9f}}, "mid hall fast"},
        {{{&S::lfoRate, 0.1f}, {&S::wavesRate, 0.2f}}, "mid hall still"},
        // The same rate sweeps further at a greater depth, which moves the sound.
        {{{&S::lfoRate, 0.1f}, {&S::lfoDepth, 70.0f}, {&S::wavesRate, 0.2f}}, "mid hall slow"},
        {{{&S::lfoRate, 0.1f}, {&S::wavesRate, 0.3f}}, "mid hall slow"},
    };
    for (const auto& c : cases)
    {
        auto settings = kMiddle;
        juce::String what;
        for (const auto& [field, value] : c.changes)
        {
            settings.*field = value;
            what << value << " ";
        }
        EXPECT_EQ(describe(PresetCharacter::of(settings)), c.expected) << what;
    }
}

TEST(PresetCharacter, CutoffFollowsTheEngineMapping)
{
    EXPECT_NEAR(ParameterTable::depthCutoffHz(0.0f), 14000.0f, 0.5f);
    EXPECT_NEAR(ParameterTable::depthCutoffHz(100.0f), 20.0f, 0.01f);
}

class FactoryBankCharacter : public PresetTest
{
};

// A group of a handful of presets is no help in finding one, and a group of nearly all is none
// either: each group of the factory bank holds between a tenth and a half of it.
TEST_F(FactoryBankCharacter, EveryGroupHoldsAUsefulShareOfTheBank)
{
    const PresetCatalogue catalogue(*manager);
    std::map<juce::String, int> sizes;
    int factory = 0;
    for (const auto& entry : catalogue.getEntries())
    {
        if (entry.isUserPreset())
            continue;
        ++factory;
        ++sizes[PresetCharacter::nameOf(entry.character.depth)];
        ++sizes[PresetCharacter::nameOf(entry.character.space)];
        ++sizes[PresetCharacter::nameOf(entry.character.motion)];
    }
    ASSERT_EQ(factory, 250);
    EXPECT_EQ(sizes.size(), 10u);
    for (const auto& [group, size] : sizes)
    {
        EXPECT_GE(size, factory / 10) << group;
        EXPECT_LE(size, factory / 2) << group;
    }
}

// Names the bank gave its presets agree with where their settings file them.
TEST_F(FactoryBankCharacter, TellingNamesLandInTheirGroups)
{
    const PresetCatalogue catalogue(*manager);
    const auto characterOf = [&](const juce::String& name)
    {
        for (const auto& entry : catalogue.getEntries())
            if (entry.name.endsWith(name))
                return entry.character;
        ADD_FAILURE() << "no preset " << name;
        return PresetCharacter{};
    };
    EXPECT_EQ(characterOf("Deep Trench").depth, Depth::deep);
    EXPECT_EQ(characterOf("Shallow Current").depth, Depth::shallow);
    EXPECT_EQ(characterOf("Sunken Cathedral").space, Space::vast);
    EXPECT_EQ(characterOf("Riptide").motion, Motion::fast);
    EXPECT_EQ(characterOf("Slow Sinking").motion, Motion::still);
}
