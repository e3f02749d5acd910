#include "GuardedXmlReader.h"

#include <cstring>

namespace
{
/** Walks the text the way JUCE's parser will, refusing at the first thing outside the limits or
    outside the plain XML we and other editors write. It never recurses and visits every byte at
    most a few times, so any text is scanned in linear time. */
class XmlScanner
{
public:
    XmlScanner(const char* textToScan, size_t numBytes) : text(textToScan), end(textToScan + numBytes) {}

    /** Why the text is refused, or an empty string. */
    juce::String scan()
    {
        skipByteOrderMark();
        skipWhitespace();
        if (startsWith("<?xml"))
        {
            if (!skipPast("?>"))
                return "its XML declaration is not closed";
            skipWhitespace();
        }
        if (auto refusal = skipMisc(); refusal.isNotEmpty())
            return refusal;
        if (atEnd())
            return "it holds no XML element";
        if (*p != '<' || startsWith("<!") || startsWith("</"))
            return "it is not well-formed XML";
        return scanRootElement();
    }

private:
    static bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /** Letters, digits, '_', '-', ':' and '.'; bytes of multi-byte characters are let through, as
        JUCE takes letters of any script. */
    static bool isNameChar(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
               u == '-' || u == ':' || u == '.' || u >= 0x80;
    }

    bool atEnd() const { return p >= end || *p == 0; }

    bool startsWith(const char* prefix) const
    {
        const auto length = std::strlen(prefix);
        return static_cast<size_t>(end - p) >= length && std::memcmp(p, prefix, length) == 0;
    }

    void skipByteOrderMark()
    {
        if (startsWith("\xEF\xBB\xBF"))
            p += 3;
    }

    void skipWhitespace()
    {
        while (!atEnd() && isWhitespace(*p))
            ++p;
    }

    /** Moves past the next occurrence of `terminator`; false when there is none. */
    bool skipPast(const char* terminator)
    {
        const auto length = std::strlen(terminator);
        for (; !atEnd(); ++p)
            if (startsWith(terminator))
            {
                p += length;
                return true;
            }
        return false;
    }

    /** Moves past a comment. JUCE looks for its end only after the opening "<!--", so "<!-->"
        opens a comment rather than being one. */
    bool skipComment()
    {
        p += 4;
        return skipPast("-->");
    }

    /** Whitespace and comments before the root element. */
    juce::String skipMisc()
    {
        for (skipWhitespace(); startsWith("<!--"); skipWhitespace())
            if (!skipComment())
                return "a comment in it is not closed";
        return checkMarkup();
    }

    /** The kinds of markup that JUCE's parser cannot survive, wherever they start. */
    juce::String checkMarkup() const
    {
        if (startsWith("<!DOCTYPE") || startsWith("<!ENTITY"))
            return "it holds a document type or entity declaration";
        if (startsWith("<!") && !startsWith("<!--") && !startsWith("<![CDATA["))
            return "it holds a declaration";
        if (startsWith("<?"))
            return "it holds a processing instruction";
        return {};
    }

    juce::String scanRootElement()
    {
        while (!atEnd())
        {
            if (*p != '<')
            {
                if (auto refusal = scanText(); refusal.isNotEmpty())
                    return refusal;
                continue;
            }
            if (auto refusal = scanMarkup(); refusal.isNotEmpty())
                return refusal;
            if (depth == 0)
                return {}; // JUCE reads nothing after the root element
        }
        return "it ends inside an element";
    }

    juce::String scanText()
    {
        if (depth == 0)
            return "it holds text outside its root element";
        while (!atEnd() && *p != '<')
        {
            if (*p == '&')
            {
                if (auto refusal = scanEntity(); refusal.isNotEmpty())
                    return refusal;
                continue;
            }
            ++p;
        }
        return {};
    }

    juce::String scanMarkup()
    {
        if (auto refusal = checkMarkup(); refusal.isNotEmpty())
            return refusal;
        if (startsWith("<!--"))
            return skipComment() ? juce::String() : juce::String("a comment in it is not closed");
        if (startsWith("<![CDATA["))
        {
            p += 9; // as JUCE does, the end is looked for after the opening
            return skipPast("]]>") ? juce::String() : juce::String("a CDATA section in it is not closed");
        }
        if (startsWith("</"))
        {
            if (depth == 0 || !skipPast(">"))
                return "it is not well-formed XML";
            --depth;
            return {};
        }
        return scanStartTag();
    }

    juce::String scanStartTag()
    {
        ++p; // '<'
        if (atEnd() || !isNameChar(*p))
            return "it is not well-formed XML";
        skipName();
        if (++numElements > GuardedXmlReader::maxElements)
            return "it holds more than " + juce::String(GuardedXmlReader::maxElements) + " elements";

        for (;;)
        {
            skipWhitespace();
            if (startsWith("/>"))
            {
                p += 2;
                return {};
            }
            if (startsWith(">"))
            {
                ++p;
                if (++depth > GuardedXmlReader::maxDepth)
                    return "its elements are nested deeper than " + juce::String(GuardedXmlReader::maxDepth) +
                           " levels";
                return {};
            }
            if (auto refusal = scanAttribute(); refusal.isNotEmpty())
                return refusal;
        }
    }

    juce::String scanAttribute()
    {
        if (atEnd() || !isNameChar(*p))
            return "it is not well-formed XML";
        skipName();
        if (++numAttributes > GuardedXmlReader::maxAttributes)
            return "it holds more than " + juce::String(GuardedXmlReader::maxAttributes) + " attributes";

        skipWhitespace();
        if (atEnd() || *p != '=')
            return "it is not well-formed XML";
        ++p;
        skipWhitespace();
        if (atEnd() || (*p != '"' && *p != '\''))
            return "it is not well-formed XML";

        const auto quote = *p++;
        while (!atEnd() && *p != quote)
        {
            if (*p == '&')
            {
                if (auto refusal = scanEntity(); refusal.isNotEmpty())
                    return refusal;
                continue;
            }
            ++p;
        }
        if (atEnd())
            return "it is not well-formed XML";
        ++p;
        return {};
    }

    void skipName()
    {
        while (!atEnd() && isNameChar(*p))
            ++p;
    }

    /** Only the five predefined entities and references to real characters: anything else would
        be looked up in a DTD, and JUCE turns a reference past U+10FFFF into malformed text. */
    juce::String scanEntity()
    {
        for (const auto* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            if (startsWithIgnoreCase(name))
            {
                p += std::strlen(name);
                return {};
            }

        if (!startsWith("&#"))
            return "it refers to an entity that is not defined";
        p += 2;
        const auto hex = !atEnd() && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        juce::int64 code = 0;
        int numDigits = 0;
        for (; !atEnd() && *p != ';'; ++p, ++numDigits)
        {
            const auto digit =
                hex ? juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(*p))
                    : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || numDigits >= 8)
                return "it refers to a character that does not exist";
            code = code * (hex ? 16 : 10) + digit;
        }
        if (atEnd() || numDigits == 0 || !isCharacter(code))
            return "it refers to a character that does not exist";
        ++p; // ';'
        return {};
    }

    static bool isCharacter(juce::int64 code)
    {
        return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }

    bool startsWithIgnoreCase(const char* prefix) const
    {
        const auto length = std::strlen(prefix);
        if (static_cast<size_t>(end - p) < length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(p[i])) !=
                static_cast<juce::juce_wchar>(prefix[i]))
                return false;
        return true;
    }

    const char* const text;
    const char* const end;
    const char* p = text;
    int depth = 0, numElements = 0, numAttributes = 0;
};

size_t lengthUpToZero(const char* text, size_t numBytes)
{
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, numBytes));
    return zero != nullptr ? static_cast<size_t>(zero - text) : numBytes;
}
} // namespace

juce::String GuardedXmlReader::findRefusal(const void* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0)
        return "it is empty";
    if (numBytes > maxBytes)
        return "it is larger than " + juce::String(maxBytes / (1024 * 1024)) + " MB";

    const auto* text = static_cast<const char*>(utf8);
    const auto length = lengthUpToZero(text, numBytes);
    if (!isWellFormedUtf8(text, length))
        return "it is not UTF-8 text";
    return XmlScanner(text, length).scan();
}

GuardedXmlReader::Result GuardedXmlReader::parse(const void* utf8, size_t numBytes)
{
    if (auto refusal = findRefusal(utf8, numBytes); refusal.isNotEmpty())
        return {nullptr, refusal};

    const auto* text = static_cast<const char*>(utf8);
    auto element =
        juce::parseXML(juce::String::fromUTF8(text, static_cast<int>(lengthUpToZero(text, numBytes))));
    if (element == nullptr)
        return {nullptr, "it is not well-formed XML"};
    return {std::move(element), {}};
}

GuardedXmlReader::Result GuardedXmlReader::readFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return {nullptr, "it does not exist"};
    if (file.getSize() > static_cast<juce::int64>(maxBytes))
        return {nullptr, "it is larger than " + juce::String(maxBytes / (1024 * 1024)) + " MB"};

    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return {nullptr, "it cannot be read"};
    return parse(data.getData(), data.getSize());
}

bool GuardedXmlReader::isWellFormedUtf8(const char* text, size_t numBytes)
{
    // JUCE's string code trusts its UTF-8: the parser steps over a truncated sequence past the end
    // of the text, and copying a string sizes the copy by the decoded characters, so an overlong
    // sequence overflows it.
    const auto* bytes = reinterpret_cast<const juce::uint8*>(text);
    for (size_t i = 0; i < numBytes && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        size_t length = 1;
        juce::uint8 low = 0x80, high = 0xBF; // range of the first continuation byte
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;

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
