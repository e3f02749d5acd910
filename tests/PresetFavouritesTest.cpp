#include "PresetFavourites.h"

#include <gtest/gtest.h>

namespace
{
struct FavouritesTest : ::testing::Test
{
    ~FavouritesTest() override { folder.deleteRecursively(); }

    juce::File folder{juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("ondrel-favourites-" + juce::Uuid().toString())};
};
} // namespace

// Every instance reads the same file: a star set in one is seen by another, and a change in one
// keeps what another starred meanwhile.
TEST_F(FavouritesTest, StarsAreSharedByEveryInstance)
{
    PresetFavourites first(folder), second(folder);
    EXPECT_TRUE(first.toggle("factory:005_Ondrels_Lair.ondl")); // makes the folder
    EXPECT_TRUE(second.toggle("user:Mine.ondl"));
    EXPECT_TRUE(second.contains("factory:005_Ondrels_Lair.ondl"));

    first.reload();
    EXPECT_TRUE(first.contains("user:Mine.ondl"));

    // A plug-in made later, as after a reinstall, finds them in the file.
    EXPECT_TRUE(PresetFavourites(folder).contains("factory:005_Ondrels_Lair.ondl"));
    EXPECT_TRUE(first.toggle("factory:005_Ondrels_Lair.ondl"));
    EXPECT_FALSE(PresetFavourites(folder).contains("factory:005_Ondrels_Lair.ondl"));
    EXPECT_TRUE(PresetFavourites(folder).contains("user:Mine.ondl"));
}

// The file is outside input: a damaged one gives the keys it still holds, and nothing else.
TEST_F(FavouritesTest, ADamagedFileGivesOnlyWhatItCanStillRead)
{
    folder.createDirectory();
    const auto file = folder.getChildFile(PresetFavourites::kFileName);
    const char damaged[] = "factory:001_Abyssal_Drift.ondl\r\n\xff\xfe\x00garbage\nuser:Mine.ondl\n"
                           "../../etc/passwd\n\n   user:Spaced.ondl   \n";
    file.replaceWithData(damaged, sizeof(damaged) - 1);

    const PresetFavourites favourites(folder);
    EXPECT_TRUE(favourites.contains("factory:001_Abyssal_Drift.ondl"));
    EXPECT_FALSE(favourites.contains("../../etc/passwd"));
    EXPECT_FALSE(favourites.contains("garbage"));

    // A file far too large to be one the plug-in wrote is not read at all.
    juce::MemoryBlock huge(static_cast<size_t>(PresetFavourites::maxFileBytes) + 1, true);
    file.replaceWithData(huge.getData(), huge.getSize());
    EXPECT_FALSE(PresetFavourites(folder).contains("factory:001_Abyssal_Drift.ondl"));
}
