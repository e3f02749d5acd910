#include "StateBlob.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};
const juce::Identifier mappingsType{"MIDI_MAPPINGS"};
} // namespace

juce::ValueTree StateBlob::decode(const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    const auto text = readText(data, sizeInBytes);
    if (!isSafeToParse(text))
        return {};

    const auto xml = juce::parseXML(text);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(rootType.toString()))
        return {};

    auto state = juce::ValueTree::fromXml(*xml);
    dropRepeatedProperties(state);
    dropUndefinedValues(state);
    unbindMappingsElement(state);
    return state;
}

juce::String StateBlob::readText(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt(data) != magic)
        return {};

    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (length <= 0)
        return {};

    // A length beyond the end of the data is tolerated: only the bytes present are read.
    const auto numBytes = juce::jmin(length, sizeInBytes - headerBytes);
    const auto* text = static_cast<const char*>(data) + headerBytes;

    if (numBytes > maxTextBytes || !isWellFormedUtf8(text, numBytes))
        return {};
    return juce::String::fromUTF8(text, numBytes);
}

bool StateBlob::isWellFormedUtf8(const char* text, int numBytes)
{
    // JUCE's string code trusts its UTF-8: the parser steps over a truncated sequence past the end
    // of the text, and copying a string sizes the copy by the decoded characters, so an overlong
    // sequence overflows it. copyXmlToBinary only ever writes well-formed UTF-8, checked here with
    // the ranges of the Unicode standard (no overlong forms, no surrogates, nothing past U+10FFFF).
    const auto* bytes = reinterpret_cast<const juce::uint8*>(text);
    for (int i = 0; i < numBytes && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        int length = 1;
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
        for (int k = 1; k < length; ++k)
        {
            const auto continuation = bytes[i + k];
            if (continuation < (k == 1 ? low : 0x80) || continuation > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

bool StateBlob::isSafeToParse(const juce::String& text)
{
    // JUCE expands the entities a DTD declares recursively and without limit, and loops for ever
    // on a processing instruction followed by text inside an element. We write neither: only the
    // XML declaration at the start.
    auto afterDeclaration = text.trimStart();
    if (afterDeclaration.startsWith("<?xml"))
        afterDeclaration = afterDeclaration.fromFirstOccurrenceOf("?>", false, false);
    if (afterDeclaration.contains("<?") || text.contains("<!DOCTYPE"))
        return false;

    int numTags = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (p.getAndAdvance() == '<' && ++numTags > maxTags)
            return false;
    return true;
}

void StateBlob::dropRepeatedProperties(juce::ValueTree& tree)
{
    // Identifiers are pooled, so equal names share one address.
    std::unordered_set<const void*> seen;
    std::vector<std::pair<juce::Identifier, juce::var>> firstOfEachName;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i);
        if (seen.insert(name.getCharPointer().getAddress()).second)
            firstOfEachName.emplace_back(name, tree.getProperty(name));
    }

    if (static_cast<int>(firstOfEachName.size()) != tree.getNumProperties())
    {
        // Setting a name again would only overwrite its value, so the list is emptied and rebuilt
        // from the first values in their old order.
        tree.removeAllProperties(nullptr);
        for (const auto& [name, value] : firstOfEachName)
            tree.setProperty(name, value, nullptr);
    }

    for (auto child : tree)
        dropRepeatedProperties(child);
}

void StateBlob::dropUndefinedValues(juce::ValueTree& state)
{
    for (auto child : state)
        if (const auto* value = child.getPropertyPointer(valueProperty))
            if (std::isnan(static_cast<float>(*value)))
                child.removeProperty(valueProperty, nullptr);
}

void StateBlob::unbindMappingsElement(juce::ValueTree& state)
{
    for (auto child : state)
        if (child.hasType(mappingsType))
            child.removeProperty(idProperty, nullptr);
}
