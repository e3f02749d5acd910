/*
 * Turns UTF-8 bytes from memory or a file into a JUCE element tree, or into a reason for refusing
 * them. Size, wide encodings and byte sequences are checked before expat sees the text; the
 * builder then counts elements, attributes and depth as the events arrive. The reasons are phrases
 * beginning with "it", for a caller to complete. Reading ends at the first zero byte or at the end
 * of the root element, whichever comes first.
 */
#include "GuardedXmlReader.h"

#include <expat.h>

#include <cstring>
#include <vector>

namespace
{
/** Builds the element tree from expat's events, refusing at the first event past a limit or of a
    kind the plug-in does not read. One builder parses one text. */
class ExpatTreeBuilder
{
public:
    // Naming the encoding here overrides one named in the text's XML declaration. No handler is
    // set for character data or comments, so text between tags does not reach the tree.
    ExpatTreeBuilder() : parser(XML_ParserCreate("UTF-8"))
    {
        if (parser == nullptr)
            return;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStartElement, onEndElement);
        XML_SetStartDoctypeDeclHandler(parser, onStartDoctype);
        XML_SetProcessingInstructionHandler(parser, onProcessingInstruction);
        // Declarations live inside a document type, which is refused as soon as it starts; these
        // stop the parse should expat report one first.
        XML_SetEntityDeclHandler(parser, onEntityDeclaration);
        XML_SetNotationDeclHandler(parser, onNotationDeclaration);
    }

    ~ExpatTreeBuilder()
    {
        if (parser != nullptr)
            XML_ParserFree(parser);
    }

    GuardedXmlReader::Result build(const char* text, size_t numBytes)
    {
        if (parser == nullptr)
            return {nullptr, "there is not enough memory to read it"};

        // The whole text goes in as the final piece, so expat reports an unfinished document as an
        // error instead of waiting for more.
        const auto status = XML_Parse(parser, text, static_cast<int>(numBytes), XML_TRUE);
        // The order matters: stopping the parser also makes XML_Parse report an error. A refusal
        // is therefore looked for first, and an error after a complete root is taken as the
        // deliberate stop in endElement().
        if (refusal.isNotEmpty())
            return {nullptr, refusal};
        if (status == XML_STATUS_ERROR && !rootIsComplete())
            return {nullptr, explain(XML_GetErrorCode(parser))};
        return {std::move(root), {}};
    }

private:
    // An empty path alone is not enough, since it is also empty before the root starts.
    bool rootIsComplete() const noexcept { return root != nullptr && openElements.empty(); }

    bool isStopped() const noexcept { return refusal.isNotEmpty() || rootIsComplete(); }

    // Keeps the first reason. Expat may still deliver some events after being stopped, so the
    // handlers check for themselves whether to go on.
    void refuse(const juce::String& why)
    {
        if (refusal.isEmpty())
            refusal = why;
        XML_StopParser(parser, XML_FALSE);
    }

    void refuseDeclarations() { refuse("it holds a document type or entity declaration"); }

    juce::String explain(XML_Error error) const
    {
        switch (error)
        {
        case XML_ERROR_NO_MEMORY:
            return "there is not enough memory to read it";
        case XML_ERROR_NO_ELEMENTS:
        case XML_ERROR_UNCLOSED_TOKEN:
        case XML_ERROR_PARTIAL_CHAR:
            // The same errors arise before and inside the root: "<a><b/>" has a root and ends
            // inside it, while a text of white space has none.
            return root != nullptr ? "it ends inside an element" : "it holds no XML element";
        case XML_ERROR_UNDEFINED_ENTITY:
            return "it refers to an entity that is not defined";
        case XML_ERROR_BAD_CHAR_REF:
            return "it refers to a character that does not exist";
        case XML_ERROR_DUPLICATE_ATTRIBUTE:
            return "it gives an attribute twice";
        case XML_ERROR_UNCLOSED_CDATA_SECTION:
            return "a CDATA section in it is not closed";
        default:
            return "it is not well-formed XML";
        }
    }

    void startElement(const XML_Char* name, const XML_Char** attributes)
    {
        if (isStopped())
            return;
        // Counts before comparing, so exactly maxElements elements pass and the next one is
        // refused.
        if (++numElements > GuardedXmlReader::maxElements)
            return refuse("it holds more than " + juce::String(GuardedXmlReader::maxElements) + " elements");
        // The path holds only the ancestors here: the root arrives with 0 open, and an element
        // that finds maxDepth already open would be one level too deep.
        if (static_cast<int>(openElements.size()) >= GuardedXmlReader::maxDepth)
            return refuse("its elements are nested deeper than " + juce::String(GuardedXmlReader::maxDepth) +
                          " levels");

        auto element = std::make_unique<juce::XmlElement>(juce::String::fromUTF8(name));
        // Expat passes names and values alternately, ended by a null pointer, hence the step of 2.
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            // The count runs over the whole text, not per element. On refusal the unfinished
            // element is freed here, as it has not joined the tree.
            if (++numAttributes > GuardedXmlReader::maxAttributes)
                return refuse("it holds more than " + juce::String(GuardedXmlReader::maxAttributes) +
                              " attributes");
            element->setAttribute(juce::Identifier(juce::String::fromUTF8(attribute[0])),
                                  juce::String::fromUTF8(attribute[1]));
        }

        // Taken before ownership passes to the root or the parent, because the path needs the
        // pointer afterwards.
        auto* added = element.get();
        if (openElements.empty())
            root = std::move(element);
        else
            openElements.back()->addChildElement(element.release());
        openElements.push_back(added);
    }

    void endElement()
    {
        // A refused element was never pushed, yet its end event may still arrive; popping then
        // would remove its parent.
        if (refusal.isNotEmpty() || openElements.empty())
            return;
        openElements.pop_back();
        if (openElements.empty())
            XML_StopParser(parser, XML_FALSE); // what follows the root element is not read
    }

    static void XMLCALL onStartElement(void* builder, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<ExpatTreeBuilder*>(builder)->startElement(name, attributes);
    }

    static void XMLCALL onEndElement(void* builder, const XML_Char*)
    {
        static_cast<ExpatTreeBuilder*>(builder)->endElement();
    }

    static void XMLCALL onStartDoctype(void* builder, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<ExpatTreeBuilder*>(builder)->refuseDeclarations();
    }

    static void XMLCALL onEntityDeclaration(void* builder, const XML_Char*, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*)
    {
        static_cast<ExpatTreeBuilder*>(builder)->refuseDeclarations();
    }

    static void XMLCALL onNotationDeclaration(void* builder, const XML_Char*, const XML_Char*,
                                              const XML_Char*, const XML_Char*)
    {
        static_cast<ExpatTreeBuilder*>(builder)->refuseDeclarations();
    }

    static void XMLCALL onProcessingInstruction(void* builder, const XML_Char*, const XML_Char*)
    {
        auto& self = *static_cast<ExpatTreeBuilder*>(builder);
        // A late event after the root is complete must not turn a finished tree into a refusal.
        // Expat does not report the XML declaration, "<?xml ...?>", as a processing instruction.
        if (!self.isStopped())
            self.refuse("it holds a processing instruction");
    }

    XML_Parser parser;
    std::unique_ptr<juce::XmlElement> root;
    // The path from the root to the element being read; the elements belong to the root.
    std::vector<juce::XmlElement*> openElements;
    int numElements = 0, numAttributes = 0;
    // Empty while nothing has been refused; it serves as the flag as well as the reason.
    juce::String refusal;
};

size_t lengthUpToZero(const char* text, size_t numBytes)
{
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, numBytes));
    return zero != nullptr ? static_cast<size_t>(zero - text) : numBytes;
}

/** Text in two or four bytes per character starts with their byte-order mark, or, without one,
    with '<' beside a zero byte. */
bool looksLikeWideText(const void* data, size_t numBytes)
{
    if (numBytes < 2)
        return false;
    const auto* bytes = static_cast<const juce::uint8*>(data);
    const auto isMark = (bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE);
    // Exactly one zero among the first two bytes gives it away: '<' in UTF-16 is 3C 00 or 00 3C. A
    // UTF-8 byte-order mark, EF BB BF, passes.
    return isMark || (bytes[0] == 0) != (bytes[1] == 0);
}

juce::String sizeRefusal()
{
    return "it is larger than " + juce::String(GuardedXmlReader::maxBytes / (1024 * 1024)) + " MB";
}
} // namespace

GuardedXmlReader::Result GuardedXmlReader::parse(const void* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0)
        return {nullptr, "it is empty"};
    if (numBytes > maxBytes)
        return {nullptr, sizeRefusal()};
    // Must come before the cut at the first zero byte, which would shorten UTF-16 text to a single
    // character.
    if (looksLikeWideText(utf8, numBytes))
        return {nullptr, "it is UTF-16 or UTF-32 text, not UTF-8"};

    const auto* text = static_cast<const char*>(utf8);
    const auto length = lengthUpToZero(text, numBytes);
    if (length == 0)
        return {nullptr, "it is empty"};
    // Expat checks the encoding too, but reports a broken sequence as any other fault.
    if (!isWellFormedUtf8(text, length))
        return {nullptr, "it is not UTF-8 text"};
    return ExpatTreeBuilder().build(text, length);
}

GuardedXmlReader::Result GuardedXmlReader::readFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return {nullptr, "it does not exist"};
    // Checked before loading, so that an oversized file is not read into memory; parse() checks
    // the size actually loaded.
    if (file.getSize() > static_cast<juce::int64>(maxBytes))
        return {nullptr, sizeRefusal()};

    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return {nullptr, "it cannot be read"};
    return parse(data.getData(), data.getSize());
}

// Steps from one character to the next, taking the length from the lead byte. The euro sign, E2 82
// AC, has a lead in E0 to EF, so two continuation bytes are checked and `i` advances by 3. A zero
// byte ends the check successfully.
bool GuardedXmlReader::isWellFormedUtf8(const char* text, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*>(text);
    for (size_t i = 0; i < numBytes && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        size_t length = 1;
        juce::uint8 low = 0x80, high = 0xBF; // range of the first continuation byte
        // Leads 80 to BF are stray continuation bytes, and C0 and C1 could only begin overlong
        // forms; all of them reach the final else.
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            // After E0 a lower byte would be an overlong form; after ED a higher one would encode
            // a surrogate, D800 to DFFF.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            // After F0 a lower byte would be overlong; after F4 a higher one would pass U+10FFFF,
            // the last code point.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;

        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        if (i + length > numBytes)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const auto continuation = bytes[i + k];
            if (continuation < (k == 1 ? low : 0x80) || continuation > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}
