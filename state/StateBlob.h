#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Reads the host state blob: the binary XML form written by
    juce::AudioProcessor::copyXmlToBinary (magic 0x21324356 and the text length, little-endian,
    then the UTF-8 XML text and a zero byte).

    The blob comes from the host's project file and may hold any bytes, so its text goes through
    GuardedXmlReader, like every XML the plug-in accepts from outside.
*/
class StateBlob
{
public:
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr int headerBytes = 8;

    /** The state tree held by the blob, or an invalid tree when the blob is refused: a bad
        header, a text that GuardedXmlReader refuses, or a root element whose tag is not `rootType`
        (compared without regard to case).

        The tree is cleaned so that it means the same before and after the plug-in saves it again:
        - a "value" that is not a finite number ("nan", "inf", "1e999", "loud") is dropped, so that
          the parameter takes its default instead of reaching the engine as NaN or as JUCE's 0 for
          text (JUCE limits every other value to the parameter's range);
        - an "id" on any element but "PARAM" is dropped: JUCE would bind the parameter of that ID
          to the element, whose value the plug-in never writes (a misspelt element) or which is
          replaced whenever the mappings or the A/B slots are written.
    */
    static juce::ValueTree decode(const void* data, int sizeInBytes, const juce::Identifier& rootType);

    /** Why decode() refuses the blob, in one line for the user; empty when it accepts it. */
    static juce::String findRefusal(const void* data, int sizeInBytes, const juce::Identifier& rootType);

private:
    struct Decoded
    {
        juce::ValueTree state;
        juce::String refusal;
    };

    static Decoded decodeOrExplain(const void* data, int sizeInBytes, const juce::Identifier& rootType);
    static void dropValuesThatAreNotNumbers(juce::ValueTree& state);
    static void unbindElementsOtherThanParameters(juce::ValueTree& state);
};
