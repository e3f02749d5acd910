#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Reads the host state blob: the binary XML form written by
    juce::AudioProcessor::copyXmlToBinary (magic 0x21324356 and the text length, little-endian,
    then the UTF-8 XML text and a zero byte).

    The blob comes from the host's project file and may hold any bytes, so the text is checked
    before JUCE's recursive XML parser sees it. A state written by the plug-in holds about 45
    elements in under 2 KiB; the limits leave ample room for that and refuse what only a crafted
    blob can contain: nesting deep enough to exhaust the stack, entity definitions that expand
    without end, a processing instruction that sends the parser into an endless loop, or so
    many attributes that the next save takes minutes.
*/
class StateBlob
{
public:
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr int headerBytes = 8;
    static constexpr int maxTextBytes = 64 * 1024;
    /** Every element starts with '<', so bounding the tags (opening, closing, declaration and
        comment alike) bounds the element count and with it the nesting depth. */
    static constexpr int maxTags = 256;

    /** The state tree held by the blob, or an invalid tree when the blob is refused: a bad
        header, a text that is too large, not UTF-8 or not XML, that declares a DTD or holds a
        processing instruction besides the XML declaration, or a root element whose tag is not
        `rootType` (compared without regard to case).

        The tree is cleaned so that it means the same before and after the plug-in saves it again:
        - of an attribute given twice, the first is kept (JUCE reads the first but writes the last);
        - a "value" that reads as NaN is dropped, so that the parameter takes its default instead
          of reaching the engine as NaN (JUCE limits every other value to the parameter's range);
        - an "id" on the "MIDI_MAPPINGS" element is dropped: JUCE would bind the parameter of
          that ID to the element, which is replaced whenever the mappings are written.
    */
    static juce::ValueTree decode(const void* data, int sizeInBytes, const juce::Identifier& rootType);

private:
    static juce::String readText(const void* data, int sizeInBytes);
    static bool isWellFormedUtf8(const char* text, int numBytes);
    static bool isSafeToParse(const juce::String& text);
    static void dropRepeatedProperties(juce::ValueTree& tree);
    static void dropUndefinedValues(juce::ValueTree& state);
    static void unbindMappingsElement(juce::ValueTree& state);
};
