/*
 * Turns typed text into a normalised value from 0 to 1, or into nothing. The parameter's class
 * picks one of three readers, for choices, switches and numbers. Text is compared without blanks
 * or letter case, and the number reader takes its unit and bottom text from what the parameter
 * itself displays. No state is kept between calls.
 */
#include "TypedValueParser.h"

#include "FiniteNumber.h"

namespace
{
/** "-6 dB" and "-6dB" alike, in any letter case. */
juce::String comparable(const juce::String& text)
{
    return text.removeCharacters(" \t").toLowerCase();
}

/** The unit a float parameter writes after its number: "%" for "35.0 %". */
juce::String unitOf(const juce::RangedAudioParameter& parameter)
{
    // Formats the default value and keeps what follows its number; if that text has no leading
    // number, the unit is empty.
    const auto shown = FiniteNumber::parseWithSuffix(parameter.getText(parameter.getDefaultValue(), 64));
    return shown.has_value() ? shown->second : juce::String();
}
} // namespace

std::optional<float> TypedValueParser::normalisedValueFor(const juce::RangedAudioParameter& parameter,
                                                          const juce::String& text)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
        return choiceValueFor(*choice, text);
    if (dynamic_cast<const juce::AudioParameterBool*>(&parameter) != nullptr)
        return switchValueFor(text);
    return numberValueFor(parameter, text);
}

std::optional<float> TypedValueParser::choiceValueFor(const juce::AudioParameterChoice& choice,
                                                      const juce::String& text)
{
    const auto typed = text.trim();
    auto index = choice.choices.indexOf(typed, true);
    // An item's own text wins over its number. Three digits at most keep getIntValue from
    // overflowing.
    if (index < 0 && typed.containsOnly("0123456789") && typed.length() <= 3)
        index = typed.getIntValue() - 1;
    // "0" and empty text both arrive here as -1 and are refused.
    if (!juce::isPositiveAndBelow(index, choice.choices.size()))
        return std::nullopt;
    // With three items, "2" becomes index 1 and so 0.5.
    return choice.convertTo0to1(static_cast<float>(index));
}

std::optional<float> TypedValueParser::switchValueFor(const juce::String& text)
{
    const auto typed = comparable(text);
    for (const auto* on : {"on", "yes", "true", "1"})
        if (typed == on)
            return 1.0f;
    for (const auto* off : {"off", "no", "false", "0"})
        if (typed == off)
            return 0.0f;
    return std::nullopt;
}

std::optional<float> TypedValueParser::numberValueFor(const juce::RangedAudioParameter& parameter,
                                                      const juce::String& text)
{
    const auto unit = comparable(unitOf(parameter));
    const auto typed = comparable(text);

    // Tried before the number, since the bottom text may not be one: "-inf" plus "db" matches
    // "-inf dB".
    const auto bottomText = comparable(parameter.getText(0.0f, 64));
    if (typed == bottomText || (unit.isNotEmpty() && typed + unit == bottomText))
        return 0.0f;

    const auto number = FiniteNumber::parseWithSuffix(text);
    // With the unit "%", "40" and "40 %" pass but "40 dB" is refused; without a unit, any suffix
    // is.
    if (!number.has_value() || (number->second.isNotEmpty() && comparable(number->second) != unit))
        return std::nullopt;
    // convertTo0to1 limits the value to the range and snaps it to the parameter's steps.
    return parameter.convertTo0to1(number->first);
}
