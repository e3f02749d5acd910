#include "FiniteNumber.h"

#include <cmath>

namespace
{
bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** Length of the number at the start of `text`, in the form FiniteNumber::parse() describes; 0
    when it does not start with one. */
int lengthOfNumber(const juce::String& text)
{
    int i = 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;

    int numDigits = 0;
    for (; isDigit(text[i]); ++i)
        ++numDigits;
    if (text[i] == '.')
        for (++i; isDigit(text[i]); ++i)
            ++numDigits;
    if (numDigits == 0)
        return 0;

    if (text[i] == 'e' || text[i] == 'E')
    {
        auto exponent = i + 1;
        if (text[exponent] == '+' || text[exponent] == '-')
            ++exponent;
        if (isDigit(text[exponent]))
        {
            while (isDigit(text[exponent]))
                ++exponent;
            i = exponent;
        }
    }
    return i;
}
} // namespace

std::optional<std::pair<float, juce::String>> FiniteNumber::parseWithSuffix(const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto length = lengthOfNumber(trimmed);
    if (length == 0)
        return std::nullopt;

    // JUCE's reading, unlike strtod, does not follow the host's locale: a GTK host sets the user's,
    // in which the decimal mark may be a comma.
    const auto value = static_cast<float>(trimmed.substring(0, length).getDoubleValue());
    if (!std::isfinite(value))
        return std::nullopt;
    return std::make_pair(value, trimmed.substring(length).trim());
}

std::optional<float> FiniteNumber::parse(const juce::String& text)
{
    const auto number = parseWithSuffix(text);
    if (!number.has_value() || number->second.isNotEmpty())
        return std::nullopt;
    return number->first;
}
