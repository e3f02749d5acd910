#include "StateBlob.h"

#include <cmath>

juce::ValueTree StateBlob::decode(const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    const auto text = readText(data, sizeInBytes);
    if (!isSafeToParse(text))
        return {};

    const auto xml = juce::parseXML(text);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(rootType.toString()))
        return {};

    auto state = juce::ValueTree::fromXml(*xml);
    dropUndefinedValues(state);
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
    if (numBytes > maxTextBytes)
        return {};
    return juce::String::fromUTF8(static_cast<const char*>(data) + headerBytes, numBytes);
}

bool StateBlob::isSafeToParse(const juce::String& text)
{
    // JUCE expands the entities a DTD declares recursively and without limit; we never write one.
    if (text.contains("<!DOCTYPE"))
        return false;

    // Counted on the decoded characters, as the parser sees them (an overlong UTF-8 sequence
    // can decode to '<').
    int numTags = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (p.getAndAdvance() == '<' && ++numTags > maxTags)
            return false;
    return true;
}

void StateBlob::dropUndefinedValues(juce::ValueTree& state)
{
    static const juce::Identifier valueProperty{"value"};

    for (auto child : state)
        if (const auto* value = child.getPropertyPointer(valueProperty))
            if (std::isnan(static_cast<float>(*value)))
                child.removeProperty(valueProperty, nullptr);
}
