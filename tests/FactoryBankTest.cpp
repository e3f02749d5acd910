/*
 * Pins the resource table compiled into the binary and the lookups over it: BinaryData leads from
 * an identifier to bytes, FactoryBank from an original file name to an identifier or straight to
 * text. The tests share no state but rely on one table order, with the font at 0, the index at 1
 * and the presets from 2. Several sizes are exact, so a resource that changes length needs its
 * number here changed too.
 */
#include "BinaryData.h"
#include "FactoryBank.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::String resourceText(const char* identifier)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource(identifier, size);
    return juce::String::fromUTF8(data, size);
}
} // namespace

TEST(FactoryBank, TableListsFontIndexAndPresetsInBankOrder)
{
    // One font, one index and 250 presets.
    ASSERT_EQ(BinaryData::namedResourceListSize, 252);
    EXPECT_STREQ(BinaryData::namedResourceList[0], "DMSansRegular_ttf");
    EXPECT_STREQ(BinaryData::originalFilenames[0], "DMSans-Regular.ttf");
    EXPECT_STREQ(BinaryData::namedResourceList[1], "presets_json");
    EXPECT_STREQ(BinaryData::originalFilenames[1], "presets.json");
    EXPECT_STREQ(BinaryData::namedResourceList[2], "_001_Abyssal_Drift_ondl");
    EXPECT_STREQ(BinaryData::originalFilenames[2], "001_Abyssal_Drift.ondl");
    EXPECT_STREQ(BinaryData::namedResourceList[251], "_250_Endless_Maelstrom_ondl");
    EXPECT_STREQ(BinaryData::originalFilenames[251], "250_Endless_Maelstrom.ondl");

    for (int position = 1; position <= 250; ++position)
    {
        // Bank position 1 sits at table index 2, hence the + 1 below. Its prefix is "001_", and
        // the identifier gains a leading underscore because a C++ name cannot begin with a digit.
        const auto prefix = juce::String(position).paddedLeft('0', 3) + "_";
        EXPECT_TRUE(juce::String(BinaryData::originalFilenames[position + 1]).startsWith(prefix)) << position;
        EXPECT_TRUE(juce::String(BinaryData::namedResourceList[position + 1]).startsWith("_" + prefix))
            << position;
    }
}

TEST(FactoryBank, IndexIsFoundByIdentifierOnly)
{
    int size = 0;
    ASSERT_NE(BinaryData::getNamedResource("presets_json", size), nullptr);
    EXPECT_EQ(size, 24467);
    const auto text = resourceText("presets_json");
    EXPECT_TRUE(text.startsWith("["));
    EXPECT_TRUE(text.endsWith("]"));

    for (const char* notAnIdentifier : {"presets.json", "", static_cast<const char*>(nullptr)})
    {
        // A value no failed lookup should leave behind: it proves that the size is written as 0
        // and not merely left alone.
        size = 123;
        EXPECT_EQ(BinaryData::getNamedResource(notAnIdentifier, size), nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST(FactoryBank, FileNamesResolveToTheirResources)
{
    EXPECT_STREQ(FactoryBank::findIdentifier("005_Ondrels_Lair.ondl"), "_005_Ondrels_Lair_ondl");
    EXPECT_STREQ(FactoryBank::findIdentifier("presets.json"), "presets_json");
    EXPECT_STREQ(FactoryBank::findIdentifier("DMSans-Regular.ttf"), "DMSansRegular_ttf");

    const auto lair = FactoryBank::readText("005_Ondrels_Lair.ondl");
    EXPECT_EQ(lair.getNumBytesAsUTF8(), 352u);
    const auto xml = juce::parseXML(lair);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("lfoShape"), "4");
}

TEST(FactoryBank, NameLookupIsExact)
{
    // Near misses: wrong case, no extension, the identifier in place of the file name, and nothing
    // at all.
    for (const char* name : {"005_ondrels_lair.ondl", "005_Ondrels_Lair", "_005_Ondrels_Lair_ondl", ""})
    {
        EXPECT_EQ(FactoryBank::findIdentifier(name), nullptr) << name;
        EXPECT_TRUE(FactoryBank::readText(name).isEmpty()) << name;
    }
}

TEST(FactoryBank, SereneCradleIsTheOnlyLargestPreset)
{
    std::vector<juce::String> largest;
    // Starts behind the font and the index, whose sizes would break the bounds.
    for (int i = 2; i < BinaryData::namedResourceListSize; ++i)
    {
        int size = 0;
        BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
        EXPECT_GE(size, 348) << BinaryData::originalFilenames[i];
        EXPECT_LE(size, 353) << BinaryData::originalFilenames[i];
        if (size == 353)
            largest.push_back(BinaryData::originalFilenames[i]);
    }
    // Comparing the whole list checks both the name and that no second preset reaches 353 bytes.
    EXPECT_EQ(largest, std::vector<juce::String>{"215_Serene_Cradle.ondl"});
}

TEST(FactoryBank, FontIsUsableAsTypeface)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource("DMSansRegular_ttf", size);
    ASSERT_NE(data, nullptr);
    const auto typeface = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    ASSERT_NE(typeface, nullptr);
    EXPECT_EQ(typeface->getName(), "DM Sans");
}
