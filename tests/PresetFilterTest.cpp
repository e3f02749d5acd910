/*
 * Runs a table of preset filters over four made-up catalogue entries. Each filter is checked by
 * two routes, matches() entry by entry and count() over the whole list, and both must agree with
 * the expected names. Favourites come from a scratch folder that belongs to the running test.
 */
#include "PresetFilter.h"

#include <gtest/gtest.h>

namespace
{
using Depth = PresetCharacter::Depth;
using Space = PresetCharacter::Space;
using Motion = PresetCharacter::Motion;

// The last field is the key a favourite is stored under, so toggle() must be given the same
// "factory:" prefix and full name.
PresetCatalogue::Entry entry(const juce::String& name, PresetCharacter character)
{
    return {name, 0, {}, character, "factory:" + name};
}

// Each added group narrows the list: three entries are deep, two of those vast, and one of those
// still.
const std::vector<PresetCatalogue::Entry> kEntries{
    entry("001 - Abyssal Drift", {Depth::deep, Space::hall, Motion::still}),
    entry("002 - Shallow Current", {Depth::shallow, Space::dry, Motion::fast}),
    entry("003 - Deep Trench", {Depth::deep, Space::vast, Motion::slow}),
    entry("My ABYSS", {Depth::deep, Space::vast, Motion::still}),
};

// Keeps the order of kEntries, which matters because StringArray compares element by element.
juce::StringArray namesMatching(const PresetFilter& filter, const PresetFavourites& favourites)
{
    juce::StringArray names;
    for (const auto& e : kEntries)
        if (filter.matches(e, favourites))
            names.add(e.name);
    return names;
}

// An empty optional sets no limit on its group.
PresetFilter filterOf(const juce::String& text, bool favouritesOnly = false, std::optional<Depth> depth = {},
                      std::optional<Space> space = {}, std::optional<Motion> motion = {})
{
    return {text, favouritesOnly, depth, space, motion};
}

struct FilterTest : ::testing::Test
{
    ~FilterTest() override { folder.deleteRecursively(); }

    // Must stay declared before favourites, which is constructed from it.
    juce::File folder{juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("ondrel-filter-" + juce::Uuid().toString())};
    PresetFavourites favourites{folder};
};
} // namespace

TEST_F(FilterTest, SearchAndGroupsMustAllHold)
{
    // The only favourite is slow, so favourites combined with still gives nothing.
    favourites.toggle("factory:003 - Deep Trench");
    struct Case
    {
        PresetFilter filter;
        juce::StringArray expected;
    };
    const Case cases[] = {
        {filterOf(""), {"001 - Abyssal Drift", "002 - Shallow Current", "003 - Deep Trench", "My ABYSS"}},
        // Any part of the name, in any letter case.
        {filterOf("aby"), {"001 - Abyssal Drift", "My ABYSS"}},
        {filterOf("  TRENCH "), {"003 - Deep Trench"}},
        {filterOf("00"), {"001 - Abyssal Drift", "002 - Shallow Current", "003 - Deep Trench"}},
        {filterOf("x"), {}},
        {filterOf("", false, Depth::deep), {"001 - Abyssal Drift", "003 - Deep Trench", "My ABYSS"}},
        {filterOf("", false, Depth::deep, Space::vast), {"003 - Deep Trench", "My ABYSS"}},
        {filterOf("", false, Depth::deep, Space::vast, Motion::still), {"My ABYSS"}},
        {filterOf("abyss", false, std::nullopt, Space::hall), {"001 - Abyssal Drift"}},
        {filterOf("", true), {"003 - Deep Trench"}},
        {filterOf("", true, std::nullopt, std::nullopt, Motion::still), {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(namesMatching(c.filter, favourites), c.expected) << c.filter.text;
        EXPECT_EQ(c.filter.count(kEntries, favourites), c.expected.size()) << c.filter.text;
    }
}
