#include "FactoryBank.h"

#include "BinaryData.h"

#include <cstring>

namespace FactoryBank
{
const char* findIdentifier(const juce::String& fileName)
{
    // Byte for byte, so that a name differing only in letter case is not found.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp(fileName.toRawUTF8(), BinaryData::originalFilenames[i]) == 0)
            return BinaryData::namedResourceList[i];
    return nullptr;
}

juce::String readText(const juce::String& fileName)
{
    const auto* identifier = findIdentifier(fileName);
    if (identifier == nullptr)
        return {};

    int size = 0;
    const auto* data = BinaryData::getNamedResource(identifier, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8(data, size);
}
} // namespace FactoryBank
