#include "FactoryBank.h"
#include "PresetFileHandlers.h"
#include "PresetTestSupport.h"

namespace
{
juce::ValueTree midiMappings(int cc)
{
    juce::ValueTree mappings("MIDI_MAPPINGS");
    mappings.appendChild(juce::ValueTree("MAP", {{"cc", cc}, {"ch", 1}, {"param", "wet"}}), nullptr);
    return mappings;
}
} // namespace

class PresetFilesTest : public PresetTest
{
protected:
    bool save(const juce::File& chosen)
    {
        return PresetFileHandlers::savePreset(*manager, chosen, [this] { ++refreshes; });
    }

    std::optional<int> load(const juce::File& chosen)
    {
        return PresetFileHandlers::loadPreset(*manager, chosen, [this] { ++refreshes; });
    }

    juce::File writeFile(const juce::String& name, const juce::String& text)
    {
        const auto file = scratch.getChildFile(name);
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    void expectUserPreset(const juce::String& name, const juce::File& folder) const
    {
        EXPECT_EQ(manager->currentPresetName, name);
        EXPECT_EQ(manager->currentPresetIndex, -1);
        EXPECT_EQ(static_cast<int>(storedPresetIndex()), -1);
        EXPECT_EQ(manager->presetFolder, folder);
    }

    int refreshes = 0;
};

TEST_F(PresetFilesTest, SavedFileIsNamedAfterTheChosenName)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* presetName;
    };
    const Case cases[] = {
        {"My Sound", "My Sound.ondl", "My Sound"},
        {"Warm.take2", "Warm.ondl", "Warm"},
        {"Deep.ONDL", "Deep.ONDL", "Deep"},
        {"Plain.ondl", "Plain.ondl", "Plain"},
    };
    for (const auto& c : cases)
    {
        refreshes = 0;
        const auto folder = scratch.getChildFile(c.chosen + juce::String(" folder"));
        folder.createDirectory();

        EXPECT_TRUE(save(folder.getChildFile(c.chosen))) << c.chosen;

        EXPECT_TRUE(folder.getChildFile(c.written).existsAsFile()) << c.chosen;
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << c.chosen;
        expectUserPreset(c.presetName, folder);
        EXPECT_EQ(refreshes, 1);
    }
}

TEST_F(PresetFilesTest, SavedFileHoldsParametersAndFactoryPositionButNoMidiMappings)
{
    manager->loadFactoryPreset(4);
    setValue(wetID, 42.0f);
    processor.apvts.state.appendChild(midiMappings(7), nullptr);
    const auto file = userFolder().getChildFile("Lair Edit.ondl");

    ASSERT_TRUE(save(file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS presetIndex=\"4\">\r\n"));
    EXPECT_TRUE(text.endsWith("</PARAMETERS>\r\n"));
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumChildElements(), 20);
    EXPECT_EQ(xml->getChildByName("MIDI_MAPPINGS"), nullptr);
    for (const auto* param : xml->getChildIterator())
        EXPECT_EQ(param->getTagName(), "PARAM");
    EXPECT_TRUE(processor.apvts.state.getChildWithName("MIDI_MAPPINGS").isEquivalentTo(midiMappings(7)));
}

TEST_F(PresetFilesTest, UserPresetNameIsKeptInTheStateUntilAnotherKindOfPresetIsChosen)
{
    const auto storedName = [this] { return processor.apvts.state.getProperty("presetName"); };
    const auto blobOf = [](TLOndrelUnderwaterEffectAudioProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        return blob;
    };

    ASSERT_TRUE(save(userFolder().getChildFile("My Sound")));
    EXPECT_EQ(storedName(), "My Sound");
    ASSERT_TRUE(save(userFolder().getChildFile("Second")));
    EXPECT_EQ(storedName(), "Second");
    EXPECT_FALSE(userFolder().getChildFile("Second.ondl").loadFileAsString().contains("presetName"))
        << "the name of the preset before the save does not go into the file";
    ASSERT_TRUE(load(userFolder().getChildFile("My Sound.ondl")).has_value());
    EXPECT_EQ(storedName(), "My Sound");

    // Leaving the user preset leaves the very bytes of an instance that never had one.
    TLOndrelUnderwaterEffectAudioProcessor reference;
    PresetManager referencePresets(reference, userFolder());
    for (const auto index : {4, -1, 7})
    {
        ASSERT_TRUE(load(userFolder().getChildFile("My Sound.ondl")).has_value());
        for (auto* presets : {manager.get(), &referencePresets})
        {
            if (index < 0)
                presets->loadDefaultPreset();
            else
                presets->loadFactoryPreset(index);
        }
        EXPECT_FALSE(processor.apvts.state.hasProperty("presetName")) << index;
        EXPECT_EQ(blobOf(processor), blobOf(reference)) << index;
    }
}

TEST_F(PresetFilesTest, SaveThenLoadRestoresEveryValue)
{
    manager->loadFactoryPreset(11);
    setValue(wetID, 33.33f);
    const auto saved = allValues();
    const auto file = userFolder().getChildFile("Riptide Edit.ondl");
    ASSERT_TRUE(save(file));
    manager->loadDefaultPreset();

    EXPECT_EQ(load(file), 20);

    expectValues(saved);
    expectUserPreset("Riptide Edit", userFolder());
}

TEST_F(PresetFilesTest, SavingReplacesAnExistingFile)
{
    const auto file = userFolder().getChildFile("Twice.ondl");
    setValue(wetID, 10.0f);
    ASSERT_TRUE(save(file));
    setValue(wetID, 60.0f);
    ASSERT_TRUE(save(file));

    manager->loadDefaultPreset();
    load(file);
    EXPECT_FLOAT_EQ(value(wetID), 60.0f);
}

TEST_F(PresetFilesTest, FailedSaveKeepsTheCurrentPresetButRefreshes)
{
    manager->loadFactoryPreset(4);
    const auto notAFolder = writeFile("plain.txt", "text");

    EXPECT_FALSE(save(notAFolder.getChildFile("Lost.ondl")));

    EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair");
    EXPECT_EQ(manager->currentPresetIndex, 4);
    EXPECT_EQ(manager->presetFolder, userFolder());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PresetFilesTest, CancelledSaveDoesNothing)
{
    EXPECT_FALSE(save(juce::File()));
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(userFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE(storedPresetIndex().isVoid());
}

TEST_F(PresetFilesTest, FactoryPresetCopiedToDiskSetsAllValues)
{
    const auto file = writeFile("Copied Lair.ondl", FactoryBank::readText("005_Ondrels_Lair.ondl"));

    EXPECT_EQ(load(file), 20);

    expectValues(kOndrelsLair);
    expectUserPreset("Copied Lair", scratch);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PresetFilesTest, AcceptedFormsChangeOnlyWhatTheyName)
{
    struct Case
    {
        const char* text;
        float wet;
        float tone;
    };
    const Case cases[] = {
        {R"(<parameters wet="12"/>)", 12.0f, 40.0f},
        {R"(<PARAMETERS><PARAM id="wet" value="61"/></PARAMETERS>)", 61.0f, 40.0f},
        {R"(<Parameters presetIndex="7" tone="-5"><PARAM id="wet" value="3"/><NOTE>hi</NOTE></Parameters>)",
         3.0f, -5.0f},
    };
    for (const auto& c : cases)
    {
        manager->loadDefaultPreset();
        auto expected = kDefaults;
        expected[wetID] = c.wet;
        expected[toneID] = c.tone;

        EXPECT_TRUE(load(writeFile("Form.ondl", c.text)).has_value()) << c.text;

        expectValues(expected);
        expectUserPreset("Form", scratch);
    }
}

TEST_F(PresetFilesTest, ForeignFilesChangeNothingButRefresh)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Other Root.ondl", R"(<PRESET wet="12"/>)"},
        {"Not Xml.ondl", "wet = 12"},
        {"Wrong Extension.xml", R"(<PARAMETERS wet="12"/>)"},
    };
    manager->loadFactoryPreset(4);
    for (const auto& [name, text] : cases)
    {
        refreshes = 0;
        EXPECT_FALSE(load(writeFile(name, text)).has_value()) << name;

        expectValues(kOndrelsLair);
        EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair") << name;
        EXPECT_EQ(static_cast<int>(storedPresetIndex()), 4) << name;
        EXPECT_EQ(manager->presetFolder, userFolder()) << name;
        EXPECT_EQ(refreshes, 1) << name;
    }
}

TEST_F(PresetFilesTest, MissingFilesAndFoldersAreIgnoredWithoutRefresh)
{
    for (const auto& chosen : {juce::File(), scratch.getChildFile("Missing.ondl"), userFolder()})
    {
        EXPECT_FALSE(load(chosen).has_value()) << chosen.getFullPathName();
        EXPECT_EQ(refreshes, 0) << chosen.getFullPathName();
    }
}

TEST_F(PresetFilesTest, LoadingLeavesMidiMappingsAlone)
{
    processor.apvts.state.appendChild(midiMappings(7), nullptr);
    const auto file = writeFile("With Mappings.ondl", R"(<PARAMETERS wet="12">
                                                           <MIDI_MAPPINGS><MAP cc="9" ch="2" param="tone"/></MIDI_MAPPINGS>
                                                         </PARAMETERS>)");
    load(file);

    EXPECT_FLOAT_EQ(value(wetID), 12.0f);
    EXPECT_TRUE(processor.apvts.state.getChildWithName("MIDI_MAPPINGS").isEquivalentTo(midiMappings(7)));
}

TEST_F(PresetFilesTest, FolderFollowsTheLastFileUntilTheManagerIsRebuilt)
{
    const auto elsewhere = scratch.getChildFile("Elsewhere");
    elsewhere.createDirectory();
    ASSERT_TRUE(save(elsewhere.getChildFile("Moved")));
    EXPECT_EQ(manager->presetFolder, elsewhere);

    PresetManager reopened(processor, userFolder());
    EXPECT_EQ(reopened.presetFolder, userFolder());
}
