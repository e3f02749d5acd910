/*
 * Saves and loads presets through real files on disk and checks what changes in the parameter
 * values, the preset name and index, the preset folder and the file itself. The fixture routes
 * saves and loads through small wrappers that pass a callback counting list refreshes, so a test
 * can tell a failed attempt (one refresh) from an ignored one (none). Most tests first bring the
 * shared manager to a known preset, act once, then compare with the values held before. The last
 * test feeds malformed and extreme files to the loader on a separate thread under a time limit.
 */
#include "FactoryBank.h"
#include "ParameterIDs.h"
#include "PresetFileHandlers.h"
#include "PresetTestSupport.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{
// Builds a detached tree with a single MAP child. Tests append one to the live state and later
// compare against a second, freshly built one with isEquivalentTo, which compares content rather
// than identity.
juce::ValueTree midiMappings(int cc)
{
    juce::ValueTree mappings("MIDI_MAPPINGS");
    mappings.appendChild(juce::ValueTree("MAP", {{"cc", cc}, {"ch", 1}, {"param", "wet"}}), nullptr);
    return mappings;
}
} // namespace

// Adds the save and load wrappers and the refresh counter to PresetTest. Both wrappers work on the
// same manager, so a test's steps build on each other.
class PresetFilesTest : public PresetTest
{
protected:
    // The callback captures this and bumps refreshes, so calls to this wrapper and to
    // loadWithOutcome add up in the same counter.
    bool save(const juce::File& chosen)
    {
        return PresetFileHandlers::savePreset(*manager, chosen, [this] { ++refreshes; });
    }

    // Keeps just the number of parameters applied, which is 20 for a complete file, and drops the
    // refusal text. An empty optional means nothing was loaded; a test that needs the reason calls
    // loadWithOutcome.
    std::optional<int> load(const juce::File& chosen) { return loadWithOutcome(chosen).applied; }

    PresetFileHandlers::LoadOutcome loadWithOutcome(const juce::File& chosen)
    {
        return PresetFileHandlers::loadPreset(*manager, chosen, [this] { ++refreshes; });
    }

    // Files go to scratch rather than userFolder(), so a successful load must also move the
    // manager's presetFolder to scratch.
    juce::File writeFile(const juce::String& name, const juce::String& text)
    {
        const auto file = scratch.getChildFile(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not
        // compile in a function that returns a file.
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    // A user preset has no factory position, so -1 must stand both in the manager and in the
    // stored state. A property that was never stored would cast to 0 and fail here, so the -1 must
    // really have been written.
    void expectUserPreset(const juce::String& name, const juce::File& folder) const
    {
        EXPECT_EQ(manager->currentPresetName, name);
        EXPECT_EQ(manager->currentPresetIndex, -1);
        EXPECT_EQ(static_cast<int>(storedPresetIndex()), -1);
        EXPECT_EQ(manager->presetFolder, folder);
    }

    // Never reset by the wrappers: a loop that expects one refresh per case has to set it to zero
    // itself.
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
    // The extension is added unless the name already ends in it, in either case: "Deep.ONDL" is
    // written unchanged. Any other dot belongs to the name, so "Warm.take2" becomes
    // "Warm.take2.ondl" and not "Warm.ondl".
    const Case cases[] = {
        {"My Sound", "My Sound.ondl", "My Sound"},    {"Warm.take2", "Warm.take2.ondl", "Warm.take2"},
        {"Vocal 1.5", "Vocal 1.5.ondl", "Vocal 1.5"}, {"Deep.ONDL", "Deep.ONDL", "Deep"},
        {"Plain.ondl", "Plain.ondl", "Plain"},
    };
    for (const auto& c : cases)
    {
        refreshes = 0;
        // One folder per case, so that the file count below sees this save alone.
        const auto folder = scratch.getChildFile(c.chosen + juce::String(" folder"));
        folder.createDirectory();

        EXPECT_TRUE(save(folder.getChildFile(c.chosen))) << c.chosen;

        EXPECT_TRUE(folder.getChildFile(c.written).existsAsFile()) << c.chosen;
        // Exactly one file also rules out a temporary file left behind or a second copy under
        // another name.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << c.chosen;
        expectUserPreset(c.presetName, folder);
        EXPECT_EQ(refreshes, 1);
    }
}

TEST_F(PresetFilesTest, SavedFileHoldsParametersAndFactoryPositionButNoMidiMappingsOrAbSlots)
{
    // The save turns the current index into -1, yet the file is expected to carry presetIndex="4":
    // it has to be written with the position held before the save.
    manager->loadFactoryPreset(4);
    setValue(wetID, 42.0f);
    processor.apvts.state.appendChild(midiMappings(7), nullptr);
    const auto file = userFolder().getChildFile("Lair Edit.ondl");

    ASSERT_TRUE(save(file));

    const auto text = file.loadFileAsString();
    // Pins the exact bytes at both ends, including the CRLF line breaks and the blank line after
    // the declaration.
    EXPECT_TRUE(text.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS presetIndex=\"4\">\r\n"));
    EXPECT_TRUE(text.endsWith("</PARAMETERS>\r\n"));
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    // One child for each of the 20 parameters. Together with the tag check below, this leaves no
    // room for any other kind of child.
    EXPECT_EQ(xml->getNumChildElements(), 20);
    EXPECT_EQ(xml->getChildByName("MIDI_MAPPINGS"), nullptr);
    for (const auto* param : xml->getChildIterator())
        EXPECT_EQ(param->getTagName(), "PARAM");
    // The mappings must be left out of a copy; removing them from the live state would lose the
    // user's MIDI assignments on each save.
    EXPECT_TRUE(processor.apvts.state.getChildWithName("MIDI_MAPPINGS").isEquivalentTo(midiMappings(7)));
}

TEST_F(PresetFilesTest, UserPresetNameIsKeptInTheStateUntilAnotherKindOfPresetIsChosen)
{
    // Reads the property afresh at each call and returns a copy, so a later save cannot change a
    // value already compared.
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
    // At the second save the state still held "My Sound" as presetName, so this catches a save
    // that writes the state without removing it.
    EXPECT_FALSE(userFolder().getChildFile("Second.ondl").loadFileAsString().contains("presetName"))
        << "the name of the preset before the save does not go into the file";
    ASSERT_TRUE(load(userFolder().getChildFile("My Sound.ondl")).has_value());
    EXPECT_EQ(storedName(), "My Sound");

    // Leaving the user preset leaves the very bytes of an instance that never had one.
    TLOndrelUnderwaterEffectAudioProcessor reference;
    // The reference goes through the same factory and default loads but never loads a user preset,
    // so a difference in the bytes can come only from what the user preset left behind.
    auto& referencePresets = reference.getPresetManager();
    for (const auto index : {4, -1, 7})
    {
        // Each round starts from the user preset again, since the previous round has already
        // removed the name. Index -1 stands for the default preset.
        ASSERT_TRUE(load(userFolder().getChildFile("My Sound.ondl")).has_value());
        for (auto* presets : {manager, &referencePresets})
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
    // Taken before the save and followed by a switch to the default preset, so a load that did
    // nothing would fail the comparison.
    const auto saved = allValues();
    const auto file = userFolder().getChildFile("Riptide Edit.ondl");
    ASSERT_TRUE(save(file));
    manager->loadDefaultPreset();

    EXPECT_EQ(load(file), 20);

    expectValues(saved);
    expectUserPreset("Riptide Edit", userFolder());
}

TEST_F(PresetFilesTest, AfterAHostRestoredAPartialStateTheFileStillHoldsEveryValue)
{
    setValue(toneID, -20.0f); // taken back to its default by the restore
    juce::MemoryBlock partial;
    // Wraps the XML in the binary form that hosts hand back. It names three parameters and leaves
    // the rest, tone among them, for the restore to fill in.
    juce::AudioProcessor::copyXmlToBinary(
        *juce::parseXML("<PARAMETERS><PARAM id=\"wet\" value=\"20\"/><PARAM id=\"depth\" value=\"12\"/>"
                        "<PARAM id=\"mix\" value=\"100\"/></PARAMETERS>"),
        partial);
    processor.setStateInformation(partial.getData(), static_cast<int>(partial.getSize()));
    const auto current = allValues();
    const auto file = userFolder().getChildFile("Restored.ondl");

    ASSERT_TRUE(save(file));

    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    // A PARAM without a value is skipped, so it is missing from this map and the comparison below
    // fails. Both maps must agree in keys as well as values.
    ParameterValues written;
    for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
        if (param->hasAttribute("value"))
            written[param->getStringAttribute("id")] = static_cast<float>(param->getDoubleAttribute("value"));
    EXPECT_EQ(written, current);

    // Loaded elsewhere, the file gives this very sound, whatever that instance played before.
    for (const auto presetBefore : {-1, 4})
    {
        // Run once on an untouched instance and once on one playing factory preset 4. A parameter
        // missing from the file would keep that preset's value in the second run and show up
        // there.
        TLOndrelUnderwaterEffectAudioProcessor elsewhere;
        if (presetBefore >= 0)
            elsewhere.getPresetManager().loadFactoryPreset(presetBefore);
        EXPECT_EQ(PresetFileHandlers::loadPreset(elsewhere.getPresetManager(), file).applied, 20);
        for (const auto& [id, expected] : current)
            EXPECT_FLOAT_EQ(elsewhere.apvts.getRawParameterValue(id)->load(), expected)
                << id << ", after preset " << presetBefore;
    }
}

TEST_F(PresetFilesTest, SavingReplacesAnExistingFile)
{
    const auto file = userFolder().getChildFile("Twice.ondl");
    setValue(wetID, 10.0f);
    ASSERT_TRUE(save(file));
    setValue(wetID, 60.0f);
    ASSERT_TRUE(save(file));

    // Moves wet away from 60 before loading, so the final value must come from the file; 10 would
    // mean that the first save survived.
    manager->loadDefaultPreset();
    load(file);
    EXPECT_FLOAT_EQ(value(wetID), 60.0f);
}

TEST_F(PresetFilesTest, FailedSaveKeepsTheCurrentPresetButRefreshes)
{
    manager->loadFactoryPreset(4);
    // An ordinary file used as the parent folder makes the target impossible to create, which
    // forces the write to fail.
    const auto notAFolder = writeFile("plain.txt", "text");

    EXPECT_FALSE(save(notAFolder.getChildFile("Lost.ondl")));

    EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair");
    EXPECT_EQ(manager->currentPresetIndex, 4);
    EXPECT_EQ(manager->presetFolder, userFolder());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PresetFilesTest, CancelledSaveDoesNothing)
{
    // An empty File is what a file chooser returns on cancel. Unlike a failed write, it must not
    // refresh.
    EXPECT_FALSE(save(juce::File()));
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(userFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    // No preset was chosen in this test, so the property must still be absent rather than -1.
    EXPECT_TRUE(storedPresetIndex().isVoid());
}

TEST_F(PresetFilesTest, FactoryPresetCopiedToDiskSetsAllValues)
{
    // The bank's own text goes through the user-file path, so the values match the factory preset
    // while name, index and folder become those of a user preset.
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
    // The root tag matches in any case, and values may be attributes, PARAM children or a mix of
    // both. In the third form tone comes from the attribute and wet from the child, NOTE is
    // ignored, and presetIndex 7 must not be taken over: the index still ends at -1. A tone of 40
    // is the default, left alone by the first two.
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
    // The third file has valid content, so its extension alone must cause the refusal.
    const std::pair<const char*, const char*> cases[] = {
        {"Other Root.ondl", R"(<PRESET wet="12"/>)"},
        {"Not Xml.ondl", "wet = 12"},
        {"Wrong Extension.xml", R"(<PARAMETERS wet="12"/>)"},
    };
    // Loaded once for all cases: a refusal that altered anything would show in its own case and in
    // those after it.
    manager->loadFactoryPreset(4);
    for (const auto& [name, text] : cases)
    {
        refreshes = 0;
        const auto outcome = loadWithOutcome(writeFile(name, text));
        EXPECT_FALSE(outcome.applied.has_value()) << name;
        EXPECT_TRUE(outcome.refusal.isNotEmpty()) << name;

        expectValues(kOndrelsLair);
        EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair") << name;
        EXPECT_EQ(static_cast<int>(storedPresetIndex()), 4) << name;
        EXPECT_EQ(manager->presetFolder, userFolder()) << name;
        EXPECT_EQ(refreshes, 1) << name;
    }
}

TEST_F(PresetFilesTest, MissingFilesAndFoldersAreIgnoredWithoutRefresh)
{
    // An empty path, a file that does not exist and a folder: none of them is a file to read, so
    // the call ends before the refresh.
    for (const auto& chosen : {juce::File(), scratch.getChildFile("Missing.ondl"), userFolder()})
    {
        EXPECT_FALSE(load(chosen).has_value()) << chosen.getFullPathName();
        EXPECT_EQ(refreshes, 0) << chosen.getFullPathName();
    }
}

TEST_F(PresetFilesTest, LoadingLeavesMidiMappingsAlone)
{
    processor.apvts.state.appendChild(midiMappings(7), nullptr);
    // The file maps controller 9 to tone while the state maps 7 to wet, so replacing or merging
    // the mappings would both be noticed.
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

    // The owner needs a name of its own, because the reference below is valid only as long as it
    // lives.
    auto reopenedManager = freshManager(userFolder());
    auto& reopened = *reopenedManager;
    EXPECT_EQ(reopened.presetFolder, userFolder());
}

TEST_F(PresetFilesTest, NamesAreKeptAsTypedThroughSaveAndLoad)
{
    ASSERT_TRUE(save(userFolder().getChildFile("Vocal 1.5")));
    manager->loadDefaultPreset();

    // Loading derives the name from the file name again, and must cut off ".ondl" alone; cutting
    // at the first dot would give "Vocal 1".
    ASSERT_TRUE(load(userFolder().getChildFile("Vocal 1.5.ondl")).has_value());
    EXPECT_EQ(manager->currentPresetName, "Vocal 1.5");
}

namespace
{
juce::String repeated(const juce::String& text, int times)
{
    return juce::String::repeatedString(text, times);
}

/** Runs `load` on a thread of its own and gives up after `seconds`: a parser caught in a loop must
    fail this test rather than hang the suite. */
template <typename Load>
bool finishesWithin(double seconds, Load&& load)
{
    // Shared with the thread because the waiting side may return while signal() is still
    // finishing, and the event must outlive both. Signalling after the load also makes its results
    // visible to the waiting thread.
    auto done = std::make_shared<juce::WaitableEvent>();
    std::thread(
        [done, load]() mutable
        {
            load();
            done->signal();
        })
        .detach();
    if (done->wait(static_cast<int>(seconds * 1000.0)))
        return true;
    std::fprintf(stderr, "a preset load did not finish within %g s\n", seconds);
    std::abort(); // the stuck thread still uses the test's objects
}
} // namespace

TEST_F(PresetFilesTest, HostileFilesAreRefusedOrLoadedSafely)
{
    const auto deep = repeated("<PARAM>", 100000).toStdString();
    // Each entity repeats the previous one ten times: a is 10 characters, b 100, c 1,000 and d
    // 10,000, so wet would expand to 40,000. The file must be refused for declaring entities at
    // all.
    const auto billionLaughs =
        std::string(R"(<?xml version="1.0"?><!DOCTYPE PARAMETERS [<!ENTITY a "aaaaaaaaaa">)") +
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)" +
        R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]><PARAMETERS wet="&d;&d;&d;&d;"/>)";
    const auto many = [](const char* text, int times) { return repeated(text, times).toStdString(); };
    struct Case
    {
        const char* name;
        std::string text; // bytes, not always UTF-8
        // True means an explained refusal with nothing changed; false means the file loads and
        // sets wet to 12, which each accepted text names.
        bool refused;
    };
    // The size cap is bracketed from both sides: 900,000 digits in a value still load, while
    // 1,126,400 characters in a note are refused. Texts with a zero byte need an explicit length,
    // as in the UTF-16 case, or the string would end at the first zero.
    const Case cases[] = {
        {"processing instruction in the root",
         R"(<PARAMETERS><?pi x?>text<PARAM id="mix" value="50"/></PARAMETERS>)", true},
        {"processing instruction before the root", R"(<?xml version="1.0"?><?pi x?><PARAMETERS wet="1"/>)",
         true},
        {"entities declared in a DTD", billionLaughs, true},
        {"DTD naming an outside file", R"(<!DOCTYPE PARAMETERS SYSTEM "/etc/passwd"><PARAMETERS wet="&x;"/>)",
         true},
        {"undeclared entity", R"(<PARAMETERS wet="&x;"/>)", true},
        {"character beyond Unicode", R"(<PARAMETERS><NOTE>&#x110000;</NOTE></PARAMETERS>)", true},
        {"character reference to zero", R"(<PARAMETERS wet="&#0;5"/>)", true},
        {"deep nesting", "<PARAMETERS>" + deep, true},
        {"many elements", "<PARAMETERS>" + many("<PARAM/>", 5000) + "</PARAMETERS>", true},
        {"many attributes", "<PARAMETERS" + many(" a=\"1\"", 5000) + "/>", true},
        {"larger than the cap", "<PARAMETERS note=\"" + many("x", 1100 * 1024) + "\" wet=\"5\"/>", true},
        {"not UTF-8", "<PARAMETERS wet=\"5\" note=\"\xff\"/>", true},
        {"unclosed comment", R"(<PARAMETERS wet="5"><!-- never closed </PARAMETERS>)", true},
        {"comment whose opening looks closed",
         R"(<PARAMETERS><!-->x<![CDATA[--><?pi x?>text]]><PARAM id="mix" value="50"/></PARAMETERS>)", true},
        {"unquoted attribute", R"(<PARAMETERS wet=5/>)", true},
        {"text only", "wet=5", true},
        {"NaN value", R"(<PARAMETERS mix="nan" wet="12"/>)", false},
        {"infinite values", R"(<PARAMETERS mix="inf" tone="-inf" wet="12"/>)", false},
        {"overflowing value",
         R"(<PARAMETERS><PARAM id="mix" value="1e999"/><PARAM id="wet" value="12"/></PARAMETERS>)", false},
        {"words as values", R"(<PARAMETERS mix="loud" tone="0x10" wet="12"/>)", false},
        {"huge but finite value", R"(<PARAMETERS preDelay="1e30" wet="12"/>)", false},
        {"comments and CDATA", R"(<!-- a --><PARAMETERS wet="12"><![CDATA[<?x?>]]><!-- b --></PARAMETERS>)",
         false},
        {"escaped text", R"(<PARAMETERS wet="12" note="&lt;&amp;&#65;&#x42;"/>)", false},
        {"no-break space in a name, markup in a value",
         "<PARAMETERS><P\xc2\xa0 a=\"<?pi?>text\"/></PARAMETERS>", true},
        {"many elements in a value",
         "<PARAMETERS><P\xc2\xa0 a=\"<?pi?>" + many("<b>", 50000) + "text\"/></PARAMETERS>", true},
        {"repeated attribute", R"(<PARAMETERS wet="12" wet="60"/>)", true},
        {"UTF-16", std::string("\xff\xfe<\0P\0A\0R\0", 10), true},
        {"value of 900,000 digits", "<PARAMETERS mix=\"" + many("9", 900000) + "\" wet=\"12\"/>", false},
        {"UTF-8 with a byte-order mark",
         "\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n<PARAMETERS wet=\"12\"/>\r\n", false},
        {"text after the root", R"(<PARAMETERS wet="12"/>trailing <?pi x?> text)", false},
    };

    for (const auto& c : cases)
    {
        // Reloaded for each case, because an accepted file changes wet and the preset name.
        manager->loadFactoryPreset(4);
        const auto before = allValues();
        const auto file = scratch.getChildFile("Hostile.ondl");
        // Writes the raw bytes; going through a juce::String would re-encode the texts that are
        // not valid UTF-8.
        ASSERT_TRUE(file.replaceWithData(c.text.data(), c.text.size()));

        PresetFileHandlers::LoadOutcome outcome;
        // The lambda is copied into the thread but captures by reference, so the result still
        // arrives in this outcome.
        ASSERT_TRUE(finishesWithin(10.0, [&] { outcome = loadWithOutcome(file); })) << c.name;

        // Checked for refused and accepted files alike, before the two paths part.
        for (const auto& [id, v] : allValues())
        {
            const auto& range = processor.apvts.getParameter(id)->getNormalisableRange();
            EXPECT_TRUE(std::isfinite(v) && v >= range.start && v <= range.end) << c.name << ": " << id;
        }
        if (c.refused)
        {
            EXPECT_TRUE(outcome.refusal.isNotEmpty()) << c.name;
            EXPECT_EQ(allValues(), before) << c.name;
            EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair") << c.name;
            continue;
        }

        EXPECT_TRUE(outcome.refusal.isEmpty()) << c.name << ": " << outcome.refusal;
        // Starts from the factory values, so entries such as mix="nan" or tone="0x10" must leave
        // those in place. A finite value out of range is clamped instead: a preDelay of 1e30 ends
        // at 250.
        auto expected = before;
        expected[wetID] = 12.0f;
        if (juce::String(c.name) == "huge but finite value")
            expected[preDelayID] = 250.0f;
        EXPECT_EQ(allValues(), expected)
            << c.name << ": a value that is not a finite number leaves its parameter";
    }
}
