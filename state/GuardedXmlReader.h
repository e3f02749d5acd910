#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The one way XML from outside the plug-in is read: host state blobs, user preset files and
    anything else a user or a host hands us.

    JUCE's XML parser trusts its input: it recurses once per nesting level, loops for ever on a
    processing instruction followed by text inside an element, expands the entities a DTD declares
    without limit, walks past the end of a truncated UTF-8 sequence, and makes a ValueTree of many
    attributes in quadratic time. So the text is scanned first, in a single pass and without
    recursion, and parsed only when it is UTF-8 of bounded size, nesting, element and attribute
    count, and holds no construct that parser cannot survive. Everything the plug-in writes itself
    (a state is about 45 elements, a preset about 21, both under 2 KiB) lies far inside the limits.
*/
class GuardedXmlReader
{
public:
    /** Larger texts are refused before anything else is looked at. */
    static constexpr size_t maxBytes = 1024 * 1024;
    /** The deepest element the plug-in writes is the third level (a MIDI binding). */
    static constexpr int maxDepth = 16;
    static constexpr int maxElements = 1024;
    /** Over the whole document. */
    static constexpr int maxAttributes = 4096;

    /** The parsed document, or why it was refused. */
    struct Result
    {
        /** The document's root element; null when the text was refused. */
        std::unique_ptr<juce::XmlElement> element;
        /** One line for the user, e.g. "it holds a processing instruction"; empty when parsed. */
        juce::String refusal;

        bool wasRefused() const noexcept { return element == nullptr; }
    };

    /** Checks and parses `numBytes` of UTF-8 text (a byte-order mark is allowed; the text ends at a
        zero byte if one comes first). */
    static Result parse(const void* utf8, size_t numBytes);

    /** Reads a whole file and parses it as parse() does; a file larger than maxBytes is refused
        without being read. */
    static Result readFile(const juce::File& file);

    /** Why parse() would refuse the text, or an empty string when it would parse it as XML. Does not
        parse: the text may still fail to be XML that JUCE can read. */
    static juce::String findRefusal(const void* utf8, size_t numBytes);

    /** True when the bytes are well-formed UTF-8, by the ranges of the Unicode standard (no overlong
        forms, no surrogates, nothing past U+10FFFF). Stops at a zero byte. */
    static bool isWellFormedUtf8(const char* text, size_t numBytes);
};
