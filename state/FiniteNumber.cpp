#include "FiniteNumber.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t skipDigits(std::string_view text, size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

/** Length of the number at the start of `text`, in the form FiniteNumber::parse() describes; 0
    when it does not start with one. One pass over the bytes. */
size_t lengthOfNumber(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    const auto integerEnd = skipDigits(text, i);
    auto numDigits = integerEnd - i;
    i = integerEnd;
    if (i < text.size() && text[i] == '.')
    {
        const auto fractionEnd = skipDigits(text, i + 1);
        numDigits += fractionEnd - (i + 1);
        i = fractionEnd;
    }
    if (numDigits == 0)
        return 0;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        auto exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (const auto exponentEnd = skipDigits(text, exponent); exponentEnd > exponent)
            i = exponentEnd;
    }
    return i;
}

/** The value of a number as lengthOfNumber() delimits it, at most FiniteNumber::maxNumberLength
    long. std::from_chars does not follow the host's locale (a GTK host sets the user's, in which the
    decimal mark may be a comma), and reads no leading '+'. */
std::optional<double> valueOf(std::string_view number)
{
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
    {
        // So short a number leaves the range of a double only through its exponent: downwards it
        // is as near to zero as makes no difference, upwards no value at all.
        const auto underflows = number.find("e-") != number.npos || number.find("E-") != number.npos;
        if (!underflows)
            return std::nullopt;
        return number.front() == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}
} // namespace

std::optional<std::pair<float, juce::String>> FiniteNumber::parseWithSuffix(const juce::String& text)
{
    const auto trimmed = text.trim();
    const std::string_view bytes(trimmed.toRawUTF8(), trimmed.getNumBytesAsUTF8());
    const auto length = lengthOfNumber(bytes);
    if (length == 0 || length > maxNumberLength)
        return std::nullopt;

    const auto value = valueOf(bytes.substr(0, length));
    if (!value.has_value() || !std::isfinite(static_cast<float>(*value)))
        return std::nullopt;
    const auto suffix =
        juce::String::fromUTF8(bytes.data() + length, static_cast<int>(bytes.size() - length));
    return std::make_pair(static_cast<float>(*value), suffix.trim());
}

std::optional<float> FiniteNumber::parse(const juce::String& text)
{
    const auto number = parseWithSuffix(text);
    if (!number.has_value() || number->second.isNotEmpty())
        return std::nullopt;
    return number->first;
}
