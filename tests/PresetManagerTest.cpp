/*
 * Exercises the preset manager through a real processor: loading factory presets, applying XML,
 * parsing the factory index, and restoring the current preset from the stored index. Most tests
 * act through a manager and then look at three things that must agree: the parameter values, the
 * manager's current name and index, and the "presetIndex" property in the shared state. Further
 * managers built over the same state stand in for a reopened plug-in. The last two tests reach the
 * presets through the host's program and state calls instead.
 */
#include "FactoryBank.h"
#include "MidiLearnTestSupport.h"
#include "PresetFileHandlers.h"
#include "PresetTestSupport.h"

#include <climits>

namespace
{
// Text that is not well-formed gives a null pointer, which loadPresetFromXml() accepts and answers
// with 0, so a typo in a test's XML shows up as values that were not applied.
std::unique_ptr<juce::XmlElement> xml(const char* text)
{
    return juce::parseXML(juce::String(text));
}
} // namespace

TEST_F(PresetTest, FactoryListNumbersTheWholeBank)
{
    const auto& presets = manager->factoryPresets();
    // Stops the test on a wrong size, since front(), back() and [4] below need the entries to
    // exist.
    ASSERT_EQ(presets.size(), 250u);
    EXPECT_EQ(presets.front().name, "001 - Abyssal Drift");
    // Names count from 1 and indices from 0, so index 4 is preset 005.
    EXPECT_EQ(presets[4].name, "005 - Ondrel's Lair");
    EXPECT_EQ(presets[4].filename, "005_Ondrels_Lair.ondl");
    EXPECT_EQ(presets.back().name, "250 - Endless Maelstrom");
}

TEST_F(PresetTest, EveryFactoryEntryLoads)
{
    for (int i = 0; i < static_cast<int>(manager->factoryPresets().size()); ++i)
    {
        manager->loadFactoryPreset(i);
        ASSERT_EQ(manager->currentPresetIndex, i);
        EXPECT_EQ(manager->currentPresetName, manager->factoryPresets()[static_cast<size_t>(i)].name);
        // The manager writes the index into the state as well as its own field; a reopened manager
        // has only the stored one to go by.
        EXPECT_EQ(static_cast<int>(storedPresetIndex()), i);
    }
}

TEST_F(PresetTest, LoadingPresetFiveSetsItsValuesNameAndIndex)
{
    manager->loadFactoryPreset(4);

    expectValues(kOndrelsLair);
    EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair");
    EXPECT_EQ(manager->currentPresetIndex, 4);
    EXPECT_EQ(static_cast<int>(storedPresetIndex()), 4);
}

TEST_F(PresetTest, UnloadableFactoryEntriesChangeNothing)
{
    // The processor's manager, and one whose list names a file the bank does not hold.
    auto listWithMissingFile = PresetManager::embeddedFactoryPresets();
    // Makes this list 251 entries long, so index 250 is in range here but has no data behind it.
    listWithMissingFile.push_back({"251 - Not Embedded", "251_Not_Embedded.ondl"});
    // Works on the same state as the processor's manager, so the value and stored-index checks
    // below hold for both.
    PresetManager withMissingFile(state, listWithMissingFile, userFolder());

    for (auto* presets : {manager, &withMissingFile})
    {
        // Gives each manager its own current name and index, which a failed load must then keep.
        presets->loadFactoryPreset(4);
        // Moves wet away from the preset's 55, so that loading preset 5 again by mistake would
        // also be noticed.
        setValue(wetID, 20.0f);
        const auto before = allValues();
        const auto expectUnchangedAfterLoading = [&](int index)
        {
            presets->loadFactoryPreset(index);
            EXPECT_EQ(presets->currentPresetName, "005 - Ondrel's Lair") << index;
            EXPECT_EQ(presets->currentPresetIndex, 4) << index;
            EXPECT_EQ(static_cast<int>(storedPresetIndex()), 4) << index;
            expectValues(before);
        };

        // Beyond both lists, which hold 250 and 251 entries; the extremes would expose arithmetic
        // that overflows before the range check.
        for (const int outsideTheList : {-1, 251, 1000, INT_MIN, INT_MAX})
            expectUnchangedAfterLoading(outsideTheList);
        expectUnchangedAfterLoading(250); // outside the processor's list; a missing file in the other
    }
}

TEST_F(PresetTest, DefaultPresetRestoresEveryDefault)
{
    // Starts from another preset, so that the name and index have to change back too.
    manager->loadFactoryPreset(11);
    manager->loadDefaultPreset();

    expectValues(kDefaults);
    EXPECT_EQ(manager->currentPresetName, "Default");
    // The index -1 stands for no factory preset.
    EXPECT_EQ(manager->currentPresetIndex, -1);
    EXPECT_EQ(static_cast<int>(storedPresetIndex()), -1);
}

TEST_F(PresetTest, PartialPresetChangesOnlyWhatItNames)
{
    manager->loadFactoryPreset(4);
    // Takes the full preset as the baseline: only wet (55 to 20) and tone (-40 to -10) may differ
    // afterwards.
    auto expected = allValues();
    expected[wetID] = 20.0f;
    expected[toneID] = -10.0f;

    // The return value counts the parameters applied. Loading XML directly leaves the current name
    // and index alone.
    EXPECT_EQ(manager->loadPresetFromXml(xml(R"(<PARAMETERS wet="20" tone="-10.00"/>)")), 2);

    expectValues(expected);
    EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair");
    EXPECT_EQ(manager->currentPresetIndex, 4);
}

TEST_F(PresetTest, ChildFormWinsOverAttributeForm)
{
    manager->loadPresetFromXml(xml(R"(<PARAMETERS mix="50"><PARAM id="mix" value="70"/></PARAMETERS>)"));
    EXPECT_FLOAT_EQ(value(mixID), 70.0f);
}

// Matching is case-sensitive and children count only under the PARAM tag, so nothing here applies.
// The presetIndex attribute does not reach the state either, which stays without that property.
TEST_F(PresetTest, NamesThatAreNotExactParameterIDsAreIgnored)
{
    const auto applied =
        manager->loadPresetFromXml(xml(R"(<PARAMETERS presetIndex="4" presetName="x" Wet="10">
                                                             <PARAM id="WET" value="11"/>
                                                             <MAP id="wet" value="12"/>
                                                           </PARAMETERS>)"));
    EXPECT_EQ(applied, 0);
    expectValues(kDefaults);
    EXPECT_TRUE(storedPresetIndex().isVoid());
}

TEST_F(PresetTest, ValuesAreLimitedAndSnapped)
{
    struct Case
    {
        const char* attribute;
        const juce::String& id;
        float expected;
    };
    // Values are limited to the range and then rest on a step: spaceMode 7 becomes 5 and 2.6
    // becomes 3, while preDelay 12.34 becomes 12.3. Text that is no finite number leaves tone at
    // its starting 40 instead of being read as 0. The rows share one processor, so a value set by
    // one row is still there for the next.
    const Case cases[] = {
        {R"(spaceMode="7")", spaceModeID, 5.0f},
        {R"(spaceMode="2.6")", spaceModeID, 3.0f},
        {R"(spaceMode="-3")", spaceModeID, 0.0f},
        {R"(wet="150")", wetID, 100.0f},
        {R"(preDelay="12.34")", preDelayID, 12.3f},
        {R"(wavesRate="0.4567")", wavesRateID, 0.457f},
        {R"(on="0.4")", onID, 0.0f},
        {R"(tone="loud")", toneID, 40.0f},
        {R"(tone="nan")", toneID, 40.0f},
        {R"(tone="-inf")", toneID, 40.0f},
        {R"(input="-99")", inputID, -24.0f},
    };
    for (const auto& c : cases)
    {
        // The joined string lives until the end of this statement, and xml() copies the text, so
        // the raw pointer stays valid long enough.
        manager->loadPresetFromXml(xml(("<PARAMETERS " + juce::String(c.attribute) + "/>").toRawUTF8()));
        EXPECT_NEAR(value(c.id), c.expected, 1.0e-4f) << c.attribute;
    }
}

// A missing value must not be read as 0, and a PARAM without an id matches no parameter.
TEST_F(PresetTest, ParamChildWithoutValueLeavesItsParameter)
{
    EXPECT_EQ(
        manager->loadPresetFromXml(xml(R"(<PARAMETERS><PARAM id="wet"/><PARAM value="3"/></PARAMETERS>)")),
        0);
    EXPECT_FLOAT_EQ(value(wetID), 35.0f);
}

TEST_F(PresetTest, NullElementDoesNothing)
{
    EXPECT_EQ(manager->loadPresetFromXml(nullptr), 0);
    expectValues(kDefaults);
}

// A three-digit prefix is dropped along with the separators after it, and a new number is put in
// front. "1234 Deep" loses only "123" and keeps "4 Deep", while a bare "123" stays because nothing
// would be left. Entries without a name or filename, or that are no object, are skipped and use up
// no number: "Dashes" is eighth in the text but becomes 005. An "index" field has no effect.
TEST_F(PresetTest, IndexNamesAreCleanedAndRenumbered)
{
    const auto presets = PresetManager::parseFactoryIndex(R"([
        { "name": "  Padded  ", "filename": "a.ondl" },
        { "name": "007 - Under Ice", "filename": "b.ondl" },
        { "name": "1234 Deep", "filename": "c.ondl" },
        { "name": "123", "filename": "d.ondl" },
        { "name": "", "filename": "skipped.ondl" },
        { "name": "No File" },
        17,
        { "name": "010. \u2013 \u2014 Dashes", "filename": "e.ondl" },
        { "name": "Plain", "filename": "f.ondl", "index": 99 }
    ])");

    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"001 - Padded", "a.ondl"}, {"002 - Under Ice", "b.ondl"}, {"003 - 4 Deep", "c.ondl"},
        {"004 - 123", "d.ondl"},    {"005 - Dashes", "e.ondl"},    {"006 - Plain", "f.ondl"},
    };
    ASSERT_EQ(presets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(presets[i].name, expected[i].first);
        EXPECT_EQ(presets[i].filename, expected[i].second);
    }
}

// The top level must be an array, so even a valid single object gives no entries.
TEST_F(PresetTest, MalformedIndexGivesAnEmptyList)
{
    for (const char* text : {"", "not json", R"({ "name": "Lonely", "filename": "a.ondl" })", "[1, 2"})
        EXPECT_TRUE(PresetManager::parseFactoryIndex(text).empty()) << text;
}

TEST_F(PresetTest, StoredPresetIndexPicksTheNameShownAtStartup)
{
    struct Case
    {
        juce::var stored;
        int index;
        const char* name;
    };
    // 249 is the last valid index and 250 the first beyond it. Text such as "4" counts as a
    // number, and whatever falls outside the list shows as "Default" with -1.
    const Case cases[] = {
        {{}, -1, "Default"},
        {4, 4, "005 - Ondrel's Lair"},
        {"4", 4, "005 - Ondrel's Lair"},
        {249, 249, "250 - Endless Maelstrom"},
        {250, -1, "Default"},
        {999, -1, "Default"},
        {-5, -1, "Default"},
    };
    for (const auto& c : cases)
    {
        // Clears what the previous row left, so that the void row really runs without the
        // property.
        processor.apvts.state.removeProperty("presetIndex", nullptr);
        if (!c.stored.isVoid())
            processor.apvts.state.setProperty("presetIndex", c.stored, nullptr);

        auto reopenedManager = freshManager(userFolder());
        auto& reopened = *reopenedManager;
        reopened.syncWithStoredPresetIndex();
        EXPECT_EQ(reopened.currentPresetIndex, c.index) << c.stored.toString();
        EXPECT_EQ(reopened.currentPresetName, c.name) << c.stored.toString();
        // Syncing only picks the name and index; it must not load the preset over the values
        // already in the state.
        expectValues(kDefaults);
    }
}

TEST_F(PresetTest, ReopenedManagerShowsTheLastFactoryPreset)
{
    manager->loadFactoryPreset(11);

    // Shares nothing with the first manager but the state, so the name can only come from the
    // stored index.
    auto reopenedManager = freshManager(userFolder());
    auto& reopened = *reopenedManager;
    reopened.syncWithStoredPresetIndex();
    EXPECT_EQ(reopened.currentPresetName, "012 - Riptide");
    EXPECT_EQ(reopened.currentPresetIndex, 11);
}

TEST_F(PresetTest, UserPresetFolderIsInTheDocumentsFolderAndMadeByTheFirstSave)
{
    EXPECT_EQ(
        PresetManager::getDefaultUserPresetFolder(),
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile("TL Ondrel Presets"));
    const auto notYetMade = scratch.getChildFile("Not Yet Made");
    auto openedManager = freshManager(notYetMade);
    auto& opened = *openedManager;
    EXPECT_FALSE(notYetMade.exists()) << "making a manager makes no folder";
    // The save creates the missing folder and adds the extension to the bare name.
    EXPECT_TRUE(PresetFileHandlers::savePreset(opened, notYetMade.getChildFile("First")));
    EXPECT_TRUE(notYetMade.getChildFile("First.ondl").existsAsFile());
    EXPECT_EQ(manager->presetFolder, userFolder());
    EXPECT_EQ(manager->folderName, "TL Ondrel Presets");
    EXPECT_EQ(manager->fileExtension, ".ondl");
    // Saving through the other manager leaves this one's current preset as it was.
    EXPECT_EQ(manager->currentPresetName, "Default");
    EXPECT_EQ(manager->currentPresetIndex, -1);
}

// An LV2 host applying one of the bundle's factory presets asks the plug-in for program n: preset n
// loads as from the taskbar, MIDI bindings stay, and program 0 and numbers past the bank do nothing.
TEST_F(PresetTest, AHostsProgramNumberLoadsThatFactoryPresetAndKeepsTheBindings)
{
    learnController(processor.getMidiLearnManager(), 1, 21, depthID);

    processor.setCurrentProgram(5);
    expectValues(kOndrelsLair);
    EXPECT_EQ(manager->currentPresetIndex, 4);
    EXPECT_EQ(static_cast<int>(storedPresetIndex()), 4);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    ASSERT_EQ(processor.getMidiLearnManager().getMappings().size(), 1u);
    EXPECT_EQ(processor.getMidiLearnManager().getMappings().front().param, depthID);

    // Program numbers are one above the preset index, so 251 would be index 250, just past the
    // bank.
    for (const auto ignored : {0, 251, -1})
    {
        processor.setCurrentProgram(ignored);
        expectValues(kOndrelsLair);
        EXPECT_EQ(manager->currentPresetIndex, 4) << ignored;
    }
}

// A VST3 host applies a factory preset file by restoring the state it holds: the parameters and the
// current preset change, the MIDI bindings and the window's size stay, and the mark does not linger.
TEST_F(PresetTest, AHostPresetStateKeepsTheBindingsAndTheWindowSize)
{
    learnController(processor.getMidiLearnManager(), 1, 21, depthID);
    processor.apvts.state.setProperty("editorWidth", 1500, nullptr);

    // A second processor makes the preset, so the binding and width checked below can only be the
    // receiver's own.
    TLOndrelUnderwaterEffectAudioProcessor source;
    source.getPresetManager().loadFactoryPreset(4);
    juce::MemoryBlock preset;
    source.getStateAsHostPreset(preset);
    processor.setStateInformation(preset.getData(), (int)preset.getSize());

    expectValues(kOndrelsLair);
    EXPECT_EQ(static_cast<int>(storedPresetIndex()), 4);
    ASSERT_EQ(processor.getMidiLearnManager().getMappings().size(), 1u);
    EXPECT_EQ(processor.getMidiLearnManager().getMappings().front().param, depthID);
    EXPECT_EQ(static_cast<int>(processor.apvts.state.getProperty("editorWidth")), 1500);
    EXPECT_FALSE(processor.apvts.state.hasProperty("hostPreset"));
}
