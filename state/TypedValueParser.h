#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/**
    Reads a value the user typed for a parameter, meaning what the user typed or nothing at all.

    JUCE's default reading takes the leading number of any text (so "x" means 0 and "nan" means
    NaN) and a choice's exact item text only (so "medium" means the first item). Here:
    - a choice takes an item's text in any letter case, or the item's number counted from 1 in the
      order the items run ("2" is the second item);
    - the switch takes "on", "off", "yes", "no", "true", "false", "1" and "0", in any letter case;
    - a float takes a finite number followed by nothing or by its unit, in any letter case ("40",
      "40 %", "-6 dB"), or the text it shows at the bottom of its range ("-inf dB" or "-inf" for
      the gains). Numbers beyond the range are limited to it.
    Anything else is not a value.
*/
class TypedValueParser
{
public:
    /** The parameter's normalised value for `text`, or nothing when the text means no value. */
    static std::optional<float> normalisedValueFor(const juce::RangedAudioParameter& parameter,
                                                   const juce::String& text);

private:
    static std::optional<float> choiceValueFor(const juce::AudioParameterChoice& choice,
                                               const juce::String& text);
    static std::optional<float> switchValueFor(const juce::String& text);
    static std::optional<float> numberValueFor(const juce::RangedAudioParameter& parameter,
                                               const juce::String& text);
};
