#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The one way XML from outside the plug-in is read: host state blobs, user preset files and
    anything else a user or a host hands us. Every door calls parse() (readFile() reads the file and
    calls it); no outside byte reaches JUCE's own XML parser, which trusts its input.

    The text is parsed by expat, a parser made for hostile input: it streams without recursion and
    checks well-formedness itself. The tree is built here from its events, counting depth, elements
    and attributes as they arrive, so a document past a limit is dropped before it is built. Document
    types, entities and processing instructions (the XML declaration aside) are refused: the plug-in
    never writes them, and they are how a crafted file makes a parser expand or fetch text. Nothing
    after the root element is read, as JUCE never did. Text content is dropped: a state or a preset
    lives in elements and attributes only. Everything the plug-in writes itself (a state is about 45
    elements, a preset about 21, both under 2 KiB) lies far inside the limits.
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

    /** Parses `numBytes` of UTF-8 text (a byte-order mark is allowed; the text ends at a zero byte
        if one comes first). Any bytes at all may be passed. */
    static Result parse(const void* utf8, size_t numBytes);

    /** Reads a whole file and parses it as parse() does; a file larger than maxBytes is refused
        without being read. */
    static Result readFile(const juce::File& file);

    /** True when the bytes are well-formed UTF-8, by the ranges of the Unicode standard (no overlong
        forms, no surrogates, nothing past U+10FFFF). Stops at a zero byte. */
    static bool isWellFormedUtf8(const char* text, size_t numBytes);
};
