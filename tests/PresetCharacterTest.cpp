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
    struct Case
    {
        const char* what;
        PresetCharacter::Settings settings;
        PresetCharacter expected;
    };
    auto with = [](auto change)
    {
        auto settings = kMiddle;
        change(settings);
        return settings;
    };
    const Case cases[] = {
        {"the middle", kMiddle, {Depth::mid, Space::hall, Motion::slow}},
        // The cutoff is 250 Hz at a depth of 61.45 % and 90 Hz at 77.04 %.
        {"depth 61.4", with([](auto& s) { s.depth = 61.4f; }), {Depth::shallow, Space::hall, Motion::slow}},
        {"depth 61.5", with([](auto& s) { s.depth = 61.5f; }), {Depth::mid, Space::hall, Motion::slow}},
        {"depth 77", with([](auto& s) { s.depth = 77.0f; }), {Depth::mid, Space::hall, Motion::slow}},
        {"depth 77.1", with([](auto& s) { s.depth = 77.1f; }), {Depth::deep, Space::hall, Motion::slow}},
        {"wet 41.9", with([](auto& s) { s.wet = 41.9f; }), {Depth::mid, Space::dry, Motion::slow}},
        {"dry whatever the mode",
         with(
             [](auto& s)
             {
                 s.wet = 30.0f;
                 s.spaceMode = 5.0f;
                 s.preDelay = 200.0f;
             }),
         {Depth::mid, Space::dry, Motion::slow}},
        {"Medium, close", with([](auto& s) { s.spaceMode = 2.0f; }), {Depth::mid, Space::room, Motion::slow}},
        {"Medium, far",
         with(
             [](auto& s)
             {
                 s.spaceMode = 2.0f;
                 s.preDelay = 50.0f;
             }),
         {Depth::mid, Space::hall, Motion::slow}},
        {"Deep, close", with([](auto& s) { s.spaceMode = 4.0f; }), {Depth::mid, Space::hall, Motion::slow}},
        {"Deep, far",
         with(
             [](auto& s)
             {
                 s.spaceMode = 4.0f;
                 s.preDelay = 50.0f;
             }),
         {Depth::mid, Space::vast, Motion::slow}},
        {"LFO at 0.5 Hz", with([](auto& s) { s.lfoRate = 0.5f; }), {Depth::mid, Space::hall, Motion::fast}},
        {"waves at 0.9 Hz",
         with([](auto& s) { s.wavesRate = 0.9f; }),
         {Depth::mid, Space::hall, Motion::fast}},
        {"slow LFO, slow waves",
         with(
             [](auto& s)
             {
                 s.lfoRate = 0.1f;
                 s.wavesRate = 0.2f;
             }),
         {Depth::mid, Space::hall, Motion::still}},
        // The same rate sweeps twice as far at twice the depth, which moves the sound.
        {"slow LFO swept deep",
         with(
             [](auto& s)
             {
                 s.lfoRate = 0.1f;
                 s.lfoDepth = 70.0f;
                 s.wavesRate = 0.2f;
             }),
         {Depth::mid, Space::hall, Motion::slow}},
        {"slow LFO, waves at 0.3 Hz",
         with(
             [](auto& s)
             {
                 s.lfoRate = 0.1f;
                 s.wavesRate = 0.3f;
             }),
         {Depth::mid, Space::hall, Motion::slow}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(PresetCharacter::of(c.settings)), describe(c.expected)) << c.what;
}

TEST(PresetCharacter, CutoffFollowsTheEngineMapping)
{
    EXPECT_NEAR(PresetCharacter::cutoffForDepth(0.0f), 14000.0f, 0.5f);
    EXPECT_NEAR(PresetCharacter::cutoffForDepth(100.0f), 20.0f, 0.01f);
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
