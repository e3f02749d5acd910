/*
 * Checks that plug-in state saved by one processor comes back the same in another, and that
 * damaged or foreign state leaves the current values alone. The usual path is to set parameters or
 * learn controllers, save to a blob, restore it, then compare values, tree properties, mappings or
 * the saved XML text. Hand-built blobs enter through the same restore call, with header and text
 * chosen separately, so either can be wrong on its own. Each test starts with a processor of its
 * own and builds further instances where it needs one with a different past.
 */
#include "MidiLearnTestSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "GuardedXmlReader.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// One row of the table below; the value is in the parameter's own units, not normalised to 0..1.
struct ParameterValue
{
    // A reference, not a copy: the id object must live as long as the table.
    const juce::String& id;
    float value;
};

// Every parameter away from its default, on its interval grid.
const ParameterValue kNonDefaultValues[] = {
    {onID, 0.0f},           {inputID, -6.5f},    {mixID, 75.25f},        {outputID, 3.0f},
    {wavesModeID, 1.0f},    {wavesRateID, 2.5f}, {wavesDepthID, 12.34f}, {wavesFeedbackID, 40.0f},
    {wavesSpreadID, 90.0f}, {depthID, 33.0f},    {resonanceID, 77.0f},   {slopeID, 2.0f},
    {lfoShapeID, 4.0f},     {lfoRateID, 7.125f}, {lfoDepthID, 5.0f},     {spaceModeID, 4.0f},
    {preDelayID, 120.5f},   {dampID, 10.0f},     {toneID, -55.5f},       {wetID, 62.0f},
};

// A property on the root of the state tree rather than a parameter, so it is saved as an attribute
// of the root element.
const juce::Identifier kPresetIndex{"presetIndex"};

// GoogleTest builds a new fixture for each test, so no value or mapping carries over from one to
// the next. The static helpers take the processor or blob as an argument and so serve the extra
// instances as well.
class StatePersistence : public ::testing::Test
{
protected:
    using Processor = TLOndrelUnderwaterEffectAudioProcessor;

    // Takes the value in the parameter's own units; the id must exist, as the pointer looked up is
    // used unchecked.
    static void set(Processor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter(id);
        // The host-facing setter expects 0..1, so the value is first mapped through the
        // parameter's own range.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    // Reads the atomic that holds the value in real units, so results compare directly with what
    // set() was given.
    static float valueOf(const Processor& p, const juce::String& id)
    {
        return p.apvts.getRawParameterValue(id)->load();
    }

    static juce::MemoryBlock save(Processor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        return blob;
    }

    static void restore(Processor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }

    // Strips the header in front and the single zero byte behind the text, leaving only the XML.
    static juce::String xmlTextOf(const juce::MemoryBlock& blob)
    {
        return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + StateBlob::headerBytes,
                                      static_cast<int>(blob.getSize()) - StateBlob::headerBytes - 1);
    }

    /** A blob with the given header fields and text bytes, as copyXmlToBinary lays it out. */
    static juce::MemoryBlock rawBlob(juce::uint32 magic, juce::uint32 length, const std::string& text)
    {
        // The layout is magic, length, text and a closing zero byte. writeInt stores
        // little-endian, and the length is written as given, without being checked against the
        // text, so a test can make the two disagree.
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out(blob, false);
        out.writeInt(static_cast<int>(magic));
        out.writeInt(static_cast<int>(length));
        out.write(text.data(), text.size());
        out.writeByte(0);
        return blob;
    }

    static juce::MemoryBlock blobOf(const std::string& xmlText)
    {
        // The length counts UTF-8 bytes, not characters, and leaves out the closing zero.
        return rawBlob(StateBlob::magic, static_cast<juce::uint32>(xmlText.size()), xmlText);
    }

    static juce::MemoryBlock blobOf(const juce::String& xmlText) { return blobOf(xmlText.toStdString()); }
    // Needed for literals: const char* converts equally well to std::string and juce::String, so
    // without this overload the call would be ambiguous.
    static juce::MemoryBlock blobOf(const char* xmlText) { return blobOf(std::string(xmlText)); }

    // Lists the root's children in stored order as tag, space, id. An element without an id keeps
    // the trailing space, as in "AB_COMPARE ", and text that does not parse gives an empty list.
    static std::vector<juce::String> childTypes(const juce::String& xmlText)
    {
        std::vector<juce::String> types;
        if (const auto xml = juce::parseXML(xmlText))
            for (auto* child : xml->getChildIterator())
                types.push_back(child->getTagName() + " " + child->getStringAttribute("id"));
        return types;
    }

    Processor processor;
    // Refers into the processor, which must therefore be declared before it.
    MidiLearnManager& midi = processor.getMidiLearnManager();
};
} // namespace

TEST_F(StatePersistence, RestoringIntoAFreshInstanceReproducesValuesPresetIndexAndMappings)
{
    for (const auto& p : kNonDefaultValues)
        set(processor, p.id, p.value);
    processor.apvts.state.setProperty(kPresetIndex, 17, nullptr);
    learnController(midi, 1, 74, depthID);
    learnController(midi, 3, 10, wetID);

    Processor fresh;
    restore(fresh, save(processor));

    for (const auto& p : kNonDefaultValues)
        EXPECT_FLOAT_EQ(valueOf(fresh, p.id), valueOf(processor, p.id)) << p.id;
    EXPECT_EQ(static_cast<int>(fresh.apvts.state[kPresetIndex]), 17);
    EXPECT_EQ(fresh.getMidiLearnManager().getMappings(), midi.getMappings());
    // The engine settings must follow the restored parameters too, not just the tree.
    EXPECT_FLOAT_EQ(fresh.getEngineSettings().wet, 62.0f);

    // The restored bindings drive their parameters, so the lookup table was rebuilt too.
    fresh.getMidiLearnManager().handleMidi(controllerBuffer({{3, 10, 127}}));
    // Called by hand, so the parameter moves without a running message loop. Controller value 127
    // is the top of the range, hence wet at 100.
    fresh.getMidiLearnManager().timerCallback();
    EXPECT_FLOAT_EQ(valueOf(fresh, wetID), 100.0f);
}

TEST_F(StatePersistence, BlobIsJuceBinaryXmlOnOneLineWithTheMappingsLast)
{
    processor.apvts.state.setProperty(kPresetIndex, 4, nullptr);
    learnController(midi, 1, 74, depthID);
    const auto blob = save(processor);
    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());

    // Stops here on a short blob, because the unsigned size minus 9 below would wrap round.
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), StateBlob::magic);
    // The 9 bytes outside the text are 4 of magic, 4 of length and the closing zero.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);

    const auto text = xmlTextOf(blob);
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS presetIndex=\"4\">"))
        << text;
    // Wet was never set here, so this is its default, written with a decimal point.
    EXPECT_TRUE(text.contains("<PARAM id=\"wet\" value=\"35.0\"/>")) << text;
    EXPECT_TRUE(text.endsWith(
        "<MIDI_MAPPINGS><MAP cc=\"74\" ch=\"1\" param=\"depth\"/></MIDI_MAPPINGS></PARAMETERS>"))
        << text;
}

TEST_F(StatePersistence, FreshTreeHasNoPresetIndexAndListsParamsInByteOrderOfTheirIDs)
{
    const auto text = xmlTextOf(save(processor));
    EXPECT_FALSE(text.contains("presetIndex"));

    // 20 parameters, then the A/B slots and the mappings, which have no id.
    const std::vector<juce::String> expected = {
        "PARAM damp",          "PARAM depth",     "PARAM input",     "PARAM lfoDepth",    "PARAM lfoRate",
        "PARAM lfoShape",      "PARAM mix",       "PARAM on",        "PARAM output",      "PARAM preDelay",
        "PARAM resonance",     "PARAM slope",     "PARAM spaceMode", "PARAM tone",        "PARAM wavesDepth",
        "PARAM wavesFeedback", "PARAM wavesMode", "PARAM wavesRate", "PARAM wavesSpread", "PARAM wet",
        "AB_COMPARE ",         "MIDI_MAPPINGS ",
    };
    EXPECT_EQ(childTypes(text), expected);
}

TEST_F(StatePersistence, RestoredTreeKeepsItsStoredOrderAndGetsTheMappingsAppendedLast)
{
    // The mappings stand first here, so finding them last after a save shows that they were moved,
    // not left in place.
    restore(processor, blobOf("<PARAMETERS><MIDI_MAPPINGS/><PARAM id=\"wet\" value=\"20\"/>"
                              "<PARAM id=\"mix\" value=\"50\"/></PARAMETERS>"));

    const auto types = childTypes(xmlTextOf(save(processor)));
    // 20 parameters plus the A/B slots and the mappings make 22: the 18 parameters absent from the
    // blob are added behind the two it stored.
    ASSERT_EQ(types.size(), 22u); // with the A/B slots the restore added
    EXPECT_EQ(types[0], "PARAM wet");
    EXPECT_EQ(types[1], "PARAM mix");
    EXPECT_EQ(types.back(), "MIDI_MAPPINGS ");
}

TEST_F(StatePersistence, SavingTwiceWithoutChangesGivesIdenticalBlobs)
{
    set(processor, wetID, 50.0f);
    learnController(midi, 2, 1, mixID);
    // Compares sizes and bytes, so a save that added another element or reordered the tree would
    // fail here.
    EXPECT_EQ(save(processor), save(processor));
}

TEST_F(StatePersistence, LowerCaseRootIsAccepted)
{
    restore(processor, blobOf("<parameters presetIndex=\"3\"><PARAM id=\"wet\" value=\"20\"/></parameters>"));
    EXPECT_FLOAT_EQ(valueOf(processor, wetID), 20.0f);
    EXPECT_EQ(static_cast<int>(processor.apvts.state[kPresetIndex]), 3);
}

TEST_F(StatePersistence, TextInAnyScriptIsAcceptedAndKept)
{
    // Characters of one, two, three and four UTF-8 bytes, ending with U+10FFFF, the highest code
    // point. CharPointer_UTF8 is needed because a plain char pointer is taken as ASCII by
    // juce::String.
    const juce::String note =
        juce::CharPointer_UTF8("\x24 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f \xf4\x8f\xbf\xbf");
    restore(processor,
            blobOf("<PARAMETERS note=\"" + note + "\"><PARAM id=\"wet\" value=\"20\"/></PARAMETERS>"));

    EXPECT_FLOAT_EQ(valueOf(processor, wetID), 20.0f);
    EXPECT_EQ(processor.apvts.state["note"].toString(), note);
}

TEST_F(StatePersistence, MissingParamTakesItsDefaultAndOutOfRangeValuesAreLimited)
{
    set(processor, wetID, 70.0f);
    set(processor, mixID, 30.0f);
    restore(processor, blobOf("<PARAMETERS><PARAM id=\"preDelay\" value=\"900\"/>"
                              "<PARAM id=\"tone\" value=\"-1e30\"/></PARAMETERS>"));

    // Wet was 70 and mix 30 before the restore: a parameter the blob does not name returns to its
    // default instead of keeping the old value.
    EXPECT_FLOAT_EQ(valueOf(processor, wetID), 35.0f);
    EXPECT_FLOAT_EQ(valueOf(processor, mixID), 100.0f);
    EXPECT_FLOAT_EQ(valueOf(processor, preDelayID), 250.0f);
    EXPECT_FLOAT_EQ(valueOf(processor, toneID), -100.0f);
}

TEST_F(StatePersistence, ValueThatIsNotAFiniteNumberFallsBackToTheDefault)
{
    set(processor, wetID, 70.0f);
    set(processor, toneID, 10.0f);
    set(processor, dampID, 10.0f);
    set(processor, resonanceID, 10.0f);
    restore(processor,
            blobOf("<PARAMETERS><PARAM id=\"wet\" value=\"nan\"/><PARAM id=\"mix\" value=\"-NaN\"/>"
                   "<PARAM id=\"tone\" value=\"inf\"/><PARAM id=\"damp\" value=\"1e999\"/>"
                   "<PARAM id=\"resonance\" value=\"loud\"/></PARAMETERS>"));

    EXPECT_FLOAT_EQ(valueOf(processor, wetID), 35.0f);
    EXPECT_FLOAT_EQ(valueOf(processor, mixID), 100.0f);
    // Infinity is not treated as a very large number: -1e30 in the test above is limited to the
    // end of the range, but inf, and 1e999 which overflows to it, give the default.
    EXPECT_FLOAT_EQ(valueOf(processor, toneID), 40.0f);
    EXPECT_FLOAT_EQ(valueOf(processor, dampID), 50.0f);
    // Text without a number must not be read as 0; it gives the default of 30.
    EXPECT_FLOAT_EQ(valueOf(processor, resonanceID), 30.0f);
    EXPECT_FLOAT_EQ(processor.getEngineSettings().wet, 35.0f);
}

// Bound to another element, a parameter would be written nowhere once the element is replaced (the
// mappings, the A/B slots) or never written at all (a misspelt element), and the next save would
// not load back to the same bytes.
TEST_F(StatePersistence, IdOnAnElementOtherThanParamDoesNotCaptureAParameter)
{
    for (const auto* element : {"MIDI_MAPPINGS", "AB_COMPARE", "PARzM"})
    {
        SCOPED_TRACE(element);
        Processor restored;
        // The stray elements come after the real one, so a lookup by id alone that let the last
        // match win would give wet 60 instead of 20.
        restore(restored,
                blobOf(juce::String("<PARAMETERS><PARAM id=\"wet\" value=\"20\"/><") + element +
                       " id=\"wet\" value=\"60\"/><" + element + " id=\"on\" value=\"2.0\"/></PARAMETERS>"));
        EXPECT_FLOAT_EQ(valueOf(restored, wetID), 20.0f);

        set(restored, wetID, 70.0f);
        // Saved after a change, so the new value must have gone into the PARAM element to survive
        // the next load.
        const auto saved = save(restored);
        Processor fresh;
        restore(fresh, saved);
        EXPECT_FLOAT_EQ(valueOf(fresh, wetID), 70.0f);
        EXPECT_EQ(save(fresh), saved);
    }
}

TEST_F(StatePersistence, TreeWithoutMappingsLeavesNoMappings)
{
    learnController(midi, 1, 74, depthID);
    restore(processor, blobOf("<PARAMETERS><PARAM id=\"wet\" value=\"20\"/></PARAMETERS>"));
    // A restore replaces the mapping list and does not merge: the binding learned before must go.
    EXPECT_TRUE(midi.getMappings().empty());
}

TEST_F(StatePersistence, LengthBeyondTheDataUsesTheBytesPresent)
{
    auto blob = save(processor);
    const auto longer = static_cast<juce::uint32>(blob.getSize()) * 4;
    // Overwrites only the length field, which follows the 4 bytes of magic.
    std::memcpy(static_cast<char*>(blob.getData()) + 4, &longer, 4);
    set(processor, wetID, 70.0f);

    EXPECT_TRUE(processor.wouldAcceptState(blob.getData(), static_cast<int>(blob.getSize())));
    restore(processor, blob);
    // The blob was saved with wet at its default of 35 and the value then moved to 70, so 35
    // proves that the blob was applied.
    EXPECT_FLOAT_EQ(valueOf(processor, wetID), 35.0f);
}

TEST_F(StatePersistence, RejectedBlobsLeaveValuesAloneAndReloadMappingsFromTheTree)
{
    const std::string validText = "<PARAMETERS><PARAM id=\"wet\" value=\"20\"/></PARAMETERS>";
    const auto length = static_cast<juce::uint32>(validText.size());
    const auto valid = blobOf(validText);

    // With the root this opens maxDepth + 1 levels; the next text likewise holds maxElements + 1
    // elements, counting the root.
    const auto deep = "<PARAMETERS>" + juce::String::repeatedString("<a>", GuardedXmlReader::maxDepth);
    const auto manyElements = "<PARAMETERS>" +
                              juce::String::repeatedString("<a/>", GuardedXmlReader::maxElements) +
                              "</PARAMETERS>";
    const auto manyAttributes =
        "<PARAMETERS" + juce::String::repeatedString(" a=\"1\"", GuardedXmlReader::maxAttributes + 1) + "/>";
    // The attribute value alone fills maxBytes, so the markup around it takes the text over the
    // limit.
    const auto tooLarge = "<PARAMETERS note=\"" +
                          juce::String::repeatedString("x", static_cast<int>(GuardedXmlReader::maxBytes)) +
                          "\"/>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
    };
    // Each case differs from an acceptable blob in the way its name says. In the overlong one, C1
    // A5 would decode to 0x65, the letter e, so a lenient decoder would read the id as "wet"; ED
    // A0 80 would be the surrogate U+D800. The truncated text keeps the full length field, which
    // alone is no reason to reject, so the broken XML has to be. The UTF-16 string is given its
    // size of 6 because it contains zero bytes.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"shorter than 9 bytes", juce::MemoryBlock(valid.getData(), 8)},
        {"wrong magic", rawBlob(0x21324357, length, validText)},
        {"length 0", rawBlob(StateBlob::magic, 0, validText)},
        {"negative length", rawBlob(StateBlob::magic, 0x80000000u, validText)},
        {"length -1", rawBlob(StateBlob::magic, 0xFFFFFFFFu, validText)},
        {"not XML", blobOf("PARAMETERS wet=20")},
        {"UTF-8 sequence cut off by the end", rawBlob(StateBlob::magic, length + 1, validText + "\xc3")},
        {"overlong UTF-8", blobOf("<PARAMETERS><PARAM id=\"w\xc1\xa5t\" value=\"20\"/></PARAMETERS>")},
        {"UTF-8 surrogate",
         blobOf("<PARAMETERS note=\"\xed\xa0\x80\"><PARAM id=\"wet\" value=\"20\"/></PARAMETERS>")},
        {"truncated XML", rawBlob(StateBlob::magic, length, validText.substr(0, validText.size() - 20))},
        {"other root tag", blobOf("<PRESET><PARAM id=\"wet\" value=\"20\"/></PRESET>")},
        {"DTD", blobOf("<!DOCTYPE PARAMETERS [<!ENTITY a \"&a;\">]><PARAMETERS><PARAM id=\"wet\" "
                       "value=\"2&a;\"/></PARAMETERS>")},
        {"processing instruction", blobOf("<?xml version=\"1.0\"?><PARAMETERS><?x?>text<PARAM id=\"wet\" "
                                          "value=\"20\"/></PARAMETERS>")},
        {"nested too deep", blobOf(deep)},
        {"too many elements", blobOf(manyElements)},
        {"too many attributes", blobOf(manyAttributes)},
        {"too large", blobOf(tooLarge)},
        {"repeated attribute",
         blobOf("<PARAMETERS><PARAM id=\"wet\" value=\"20\" value=\"60\"/></PARAMETERS>")},
        {"UTF-16", rawBlob(StateBlob::magic, 6, std::string("\xff\xfe<\0P\0", 6))},
    };

    for (const auto& c : cases)
    {
        // A new instance for each case, so one that wrongly got through cannot affect the next.
        Processor p;
        set(p, wetID, 70.0f);
        p.apvts.state.setProperty(kPresetIndex, 9, nullptr);
        learnController(p.getMidiLearnManager(), 1, 74, depthID);
        // Changed behind the manager's back: a restore must rebuild the list from the tree.
        p.apvts.state.getChildWithName("MIDI_MAPPINGS").getChild(0).setProperty("cc", 75, nullptr);

        // Asked before the restore: the query and the restore must agree on what is rejected.
        EXPECT_FALSE(p.wouldAcceptState(c.blob.getData(), static_cast<int>(c.blob.getSize()))) << c.name;
        restore(p, c.blob);

        EXPECT_FLOAT_EQ(valueOf(p, wetID), 70.0f) << c.name;
        EXPECT_EQ(static_cast<int>(p.apvts.state[kPresetIndex]), 9) << c.name;
        // Controller first, then channel, the reverse of learnController's arguments. 75 is the
        // number edited into the tree; 74 would mean the old list had been kept.
        const std::vector<MidiLearnManager::Mapping> expected = {{75, 1, depthID}};
        EXPECT_EQ(p.getMidiLearnManager().getMappings(), expected) << c.name;
    }
}

TEST_F(StatePersistence, RejectedBlobOnANeverSavedTreeLeavesNoMappings)
{
    // Null data with size 0 must be handled like any other rejected state, and rebuilding from a
    // tree where nothing was learned gives an empty list.
    processor.setStateInformation(nullptr, 0);
    EXPECT_TRUE(midi.getMappings().empty());
}

TEST_F(StatePersistence, LimitsLeaveRoomForManyMappings)
{
    // Controllers 0 to 99 spread over channels 1 to 16, for example 99 on channel 4. Even numbers
    // use ids that no parameter has and odd ones all drive wet, so the comparison also covers
    // unknown ids and shared targets.
    for (int cc = 0; cc < 100; ++cc)
        learnController(midi, 1 + cc % 16, cc, cc % 2 == 0 ? "unknown" + juce::String(cc) : wetID);
    const auto blob = save(processor);

    Processor fresh;
    EXPECT_TRUE(fresh.wouldAcceptState(blob.getData(), static_cast<int>(blob.getSize())));
    restore(fresh, blob);
    EXPECT_EQ(fresh.getMidiLearnManager().getMappings(), midi.getMappings());
}

TEST_F(StatePersistence, AStateMissingValuesSavesTheSameBytesWhateverTheInstanceDidBefore)
{
    const auto partial = blobOf("<PARAMETERS><PARAM id=\"wet\" value=\"20\"/></PARAMETERS>");
    Processor fresh, used;
    set(used, depthID, 12.0f);
    restore(fresh, partial);
    restore(used, partial);

    // The used instance had depth at 12, which the partial state does not mention; any trace of it
    // would make the two blobs differ.
    EXPECT_EQ(save(fresh), save(used));
    // The missing value is written out as its default, not left out of the saved text.
    EXPECT_TRUE(xmlTextOf(save(fresh)).contains("<PARAM id=\"depth\" value=\"80.0\"/>"));
}
