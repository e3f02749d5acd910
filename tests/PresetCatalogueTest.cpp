#include "PresetCatalogue.h"
#include "PresetFileHandlers.h"
#include "PresetTestSupport.h"

namespace
{
class PresetCatalogueTest : public PresetTest
{
protected:
    /** Saves the current sound as a user preset named `name`. */
    void saveUserPreset(const juce::String& name)
    {
        ASSERT_TRUE(PresetFileHandlers::savePreset(*manager, userFolder().getChildFile(name)));
    }

    const PresetCatalogue::Entry* find(const PresetCatalogue& catalogue, const juce::String& name) const
    {
        for (const auto& entry : catalogue.getEntries())
            if (entry.name == name)
                return &entry;
        return nullptr;
    }
};
} // namespace

// The bank in its order, then the user's files by name, each filed by the settings it holds.
TEST_F(PresetCatalogueTest, ListsTheBankAndTheUserFolderAsItIsNow)
{
    setValue(depthID, 20.0f);
    setValue(wetID, 10.0f);
    saveUserPreset("Bright Dry");
    setValue(depthID, 95.0f);
    setValue(wetID, 60.0f);
    setValue(spaceModeID, 5.0f);
    setValue(preDelayID, 120.0f);
    saveUserPreset("Abyss 2");
    saveUserPreset("Abyss 10");

    const PresetCatalogue catalogue(*manager);
    const auto& entries = catalogue.getEntries();
    ASSERT_EQ(entries.size(), 253u);
    EXPECT_EQ(entries[4].name, "005 - Ondrel's Lair");
    EXPECT_EQ(entries[4].factoryIndex, 4);
    EXPECT_EQ(entries[250].name, "Abyss 2");
    EXPECT_EQ(entries[251].name, "Abyss 10");
    EXPECT_EQ(entries[252].name, "Bright Dry");
    EXPECT_TRUE(entries[252].isUserPreset());
    EXPECT_EQ(entries[252].character.depth, PresetCharacter::Depth::shallow);
    EXPECT_EQ(entries[252].character.space, PresetCharacter::Space::dry);
    EXPECT_EQ(entries[250].character.depth, PresetCharacter::Depth::deep);
    EXPECT_EQ(entries[250].character.space, PresetCharacter::Space::vast);

    // A file saved later is listed by the next catalogue.
    saveUserPreset("Later");
    EXPECT_NE(find(PresetCatalogue(*manager), "Later"), nullptr);
}

// A file in the folder is outside input: what is not a preset of this plug-in is left out, and a
// setting a preset does not name counts at its default, as loading it would leave it.
TEST_F(PresetCatalogueTest, LeavesOutWhatIsNotAPresetAndFillsInDefaults)
{
    userFolder().getChildFile("Broken.ondl").replaceWithText("<PARAMETERS depth=");
    userFolder().getChildFile("Other.ondl").replaceWithText("<SOMETHING depth=\"90\"/>");
    userFolder().getChildFile("Notes.txt").replaceWithText("<PARAMETERS depth=\"90\"/>");
    userFolder().getChildFile("Only Deep.ondl").replaceWithText("<PARAMETERS depth=\"95\"/>");
    userFolder()
        .getChildFile("Child Form.ondl")
        .replaceWithText("<PARAMETERS wet=\"60\"><PARAM id=\"wet\" value=\"20\"/></PARAMETERS>");

    const PresetCatalogue catalogue(*manager);
    EXPECT_EQ(catalogue.getEntries().size(), 252u);
    const auto* onlyDeep = find(catalogue, "Only Deep");
    ASSERT_NE(onlyDeep, nullptr);
    // The defaults: Medium at 35 % wet, no pre-delay; the LFO at 0.25 Hz and 50 %, waves at 0.4 Hz.
    EXPECT_EQ(onlyDeep->character.depth, PresetCharacter::Depth::deep);
    EXPECT_EQ(onlyDeep->character.space, PresetCharacter::Space::dry);
    EXPECT_EQ(onlyDeep->character.motion, PresetCharacter::Motion::slow);
    // The child wins, as it does when the file is loaded.
    const auto* childForm = find(catalogue, "Child Form");
    ASSERT_NE(childForm, nullptr);
    EXPECT_EQ(childForm->character.space, PresetCharacter::Space::dry);
}

TEST_F(PresetCatalogueTest, LoadsEitherKindAndKnowsWhichIsCurrent)
{
    setValue(wetID, 12.0f);
    saveUserPreset("Mine");
    setValue(wetID, 50.0f);

    const PresetCatalogue catalogue(*manager);
    const auto& lair = catalogue.getEntries()[4];
    const auto& mine = *find(catalogue, "Mine");

    PresetCatalogue::load(*manager, lair);
    expectValues(kOndrelsLair);
    EXPECT_TRUE(PresetCatalogue::isCurrent(*manager, lair));
    EXPECT_FALSE(PresetCatalogue::isCurrent(*manager, mine));

    PresetCatalogue::load(*manager, mine);
    EXPECT_NEAR(value(wetID), 12.0f, 1.0e-4f);
    EXPECT_TRUE(PresetCatalogue::isCurrent(*manager, mine));
    EXPECT_FALSE(PresetCatalogue::isCurrent(*manager, lair));
}
