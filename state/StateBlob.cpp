/*
 * Turns a host's binary state into a cleaned state tree, or into a reason for refusing it.
 * decode() and findRefusal() each run the whole of decodeOrExplain() and keep one half of its
 * result, so calling both parses the blob twice.
 */
#include "StateBlob.h"

#include "FiniteNumber.h"
#include "GuardedXmlReader.h"
#include "StateIdentifiers.h"

juce::ValueTree StateBlob::decode(const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    return decodeOrExplain(data, sizeInBytes, rootType).state;
}

juce::String StateBlob::findRefusal(const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    return decodeOrExplain(data, sizeInBytes, rootType).refusal;
}

StateBlob::Decoded StateBlob::decodeOrExplain(const void* data, int sizeInBytes,
                                              const juce::Identifier& rootType)
{
    // The size is tested before the magic is read; past this point at least one byte follows the
    // header.
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt(data) != magic)
        return {{}, "it is not a state of this plug-in"};

    // A stored length of 0x80000000 or more turns negative in this cast and is refused along with
    // zero.
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (length <= 0)
        return {{}, "it holds no state"};

    // A length beyond the end of the data is tolerated: only the bytes present are read.
    const auto numBytes = juce::jmin(length, sizeInBytes - headerBytes);
    const auto xml =
        GuardedXmlReader::parse(juce::addBytesToPointer(data, headerBytes), static_cast<size_t>(numBytes));
    if (xml.wasRefused())
        return {{}, xml.refusal};
    if (!xml.element->getTagName().equalsIgnoreCase(rootType.toString()))
        return {{}, "it is not a state of this plug-in"};

    auto state = juce::ValueTree::fromXml(*xml.element);
    // Both passes visit only the root's direct children, where the parameter elements sit.
    dropValuesThatAreNotNumbers(state);
    unbindElementsOtherThanParameters(state);
    return {state, {}};
}

void StateBlob::dropValuesThatAreNotNumbers(juce::ValueTree& state)
{
    // Only the property goes: the element and its "id" stay, and the child list being looped over
    // is unchanged.
    for (auto child : state)
        if (const auto* value = child.getPropertyPointer(StateIds::paramValue))
            if (!FiniteNumber::parse(value->toString()).has_value())
                child.removeProperty(StateIds::paramValue, nullptr);
}

void StateBlob::unbindElementsOtherThanParameters(juce::ValueTree& state)
{
    // JUCE's parameter tree binds a parameter to the first child whose "id" names it, whatever the
    // child's type: only "PARAM" elements may.
    for (auto child : state)
        if (!child.hasType(StateIds::param))
            child.removeProperty(StateIds::paramId, nullptr);
}
