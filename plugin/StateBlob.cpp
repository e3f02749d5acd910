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

    // JUCE's parser steps over a truncated multi-byte sequence and past the end of the text, and
    // copyXmlToBinary only ever writes valid UTF-8.
    if (numBytes > maxTextBytes || !juce::CharPointer_UTF8::isValidString(text, numBytes))
        return {};
    return juce::String::fromUTF8(text, numBytes);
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

    // Counted on the decoded characters, as the parser sees them (an overlong UTF-8 sequence
    // can decode to '<').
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
