// Feeds arbitrary bytes to setStateInformation, as a damaged or hostile host project would.
//
// Beyond surviving (no crash, hang or unbounded memory under ASan), a restore must leave every
// parameter in range, change nothing when it refuses the blob, and what the plug-in then saves must
// load back to the same values and mappings and save to the same bytes. The A/B slots a state holds
// must switch to values in range, and switching twice must give back the sound that played.

#include "FuzzChecks.h"
#include "GuardedXmlReader.h"
#include "StateBlob.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using Processor = TLOndrelUnderwaterEffectAudioProcessor;

struct Snapshot
{
    std::vector<float> values;
    std::vector<MidiLearnManager::Mapping> mappings;

    explicit Snapshot(Processor& processor) : mappings(processor.getMidiLearnManager().getMappings())
    {
        for (auto* parameter : processor.getParameters())
            values.push_back(parameter->getValue());
    }

    bool operator==(const Snapshot& other) const
    {
        return values == other.values && mappings == other.mappings;
    }

    /** The same sound, allowing the rounding of a value stored in its own units and read back. */
    bool soundsLike(const Snapshot& other) const
    {
        if (values.size() != other.values.size() || mappings != other.mappings)
            return false;
        for (size_t i = 0; i < values.size(); ++i)
            if (std::abs(values[i] - other.values[i]) > 1.0e-6f)
                return false;
        return true;
    }
};

juce::MemoryBlock save(Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

void requireWellFormed(const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());
    require(blob.getSize() > 9, "a saved blob holds a header, text and the zero byte");
    require(juce::ByteOrder::littleEndianInt(bytes) == StateBlob::magic,
            "a saved blob starts with the magic");
    require(juce::ByteOrder::littleEndianInt(bytes + 4) == blob.getSize() - 9, "length field is size - 9");
    require(bytes[blob.getSize() - 1] == 0, "a saved blob ends with a zero byte");
}

/** The plug-in may refuse its own state only when a crafted state was already near the limits. */
bool isWithinLimits(const juce::MemoryBlock& blob)
{
    return !GuardedXmlReader::parse(static_cast<const char*>(blob.getData()) + StateBlob::headerBytes,
                                    blob.getSize() - StateBlob::headerBytes - 1)
                .wasRefused();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: they live until the fuzzer exits.
    static auto& first = *new ReusedProcessor();
    static auto& second = *new ReusedProcessor();
    const auto numBytes = static_cast<int>(size);

    auto& restored = first.reset();
    static const Snapshot defaults(restored);
    const auto accepted = restored.wouldAcceptState(data, numBytes);
    restored.setStateInformation(data, numBytes);
    requireParametersInRange(restored);

    const Snapshot afterRestore(restored);
    if (!accepted)
        require(afterRestore == defaults, "a refused blob changes nothing in a fresh instance");

    const auto saved = save(restored);
    requireWellFormed(saved);
    if (!isWithinLimits(saved))
        return 0;

    auto& reloaded = second.reset();
    require(reloaded.wouldAcceptState(saved.getData(), static_cast<int>(saved.getSize())),
            "the plug-in accepts its own state");
    reloaded.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    require(Snapshot(reloaded) == afterRestore, "a saved state loads back to the same values and mappings");
    require(save(reloaded) == saved, "saving a reloaded state gives the same bytes");

    auto& compare = reloaded.getAbCompare();
    compare.switchSlots();
    requireParametersInRange(reloaded);
    compare.switchSlots();
    require(Snapshot(reloaded).soundsLike(afterRestore),
            "switching A/B twice gives back the sound that played");
    return 0;
}
