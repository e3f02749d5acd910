#include "VstPresetFile.h"

namespace
{
void writeId(juce::MemoryOutputStream& out, const char* id)
{
    out.write(id, 4);
}
} // namespace

juce::String VstPresetFile::componentClassId(juce::uint32 manufacturerCode, juce::uint32 pluginCode)
{
    // The wrapper's four numbers, each written most significant byte first, as FUID::toString gives
    // them outside Windows.
    const juce::uint32 parts[] = {0xABCDEF01, 0x9182FAEB, manufacturerCode, pluginCode};
    juce::String id;
    for (const auto part : parts)
        id << juce::String::toHexString((juce::int64)part).paddedLeft('0', 8).toUpperCase();
    return id;
}

juce::MemoryBlock VstPresetFile::create(const juce::String& classId, const juce::MemoryBlock& componentState)
{
    constexpr juce::int64 kHeaderSize = 4 + 4 + 32 + 8;
    const auto listOffset = kHeaderSize + (juce::int64)componentState.getSize();

    juce::MemoryOutputStream out;
    writeId(out, "VST3");
    out.writeInt(1); // format version; the SDK writes its integers little-endian
    out.write(classId.toRawUTF8(), 32);
    out.writeInt64(listOffset);
    out.write(componentState.getData(), componentState.getSize());

    writeId(out, "List");
    out.writeInt(1);
    writeId(out, "Comp");
    out.writeInt64(kHeaderSize);
    out.writeInt64((juce::int64)componentState.getSize());
    return out.getMemoryBlock();
}
