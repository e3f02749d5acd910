#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    Reads a number written as text, as preset files, saved states and typed values hold them.

    JUCE's own conversion reads "nan" and "inf" as numbers and anything else as 0, so a file or a
    typo could hand a parameter a value that poisons the engine, or silently zero it. Here only a
    plain decimal number whose value is finite in single precision is a number.
*/
class FiniteNumber
{
public:
    /** A number written with more characters than this is not read: no value a parameter holds
        needs them, and a crafted file could hold millions of digits. */
    static constexpr size_t maxNumberLength = 64;

    /** The value of `text` (surrounding white space allowed): an optional sign, digits with an
        optional decimal point, and an optional exponent, e.g. "40", "-6.5", ".5", "1e-3". Nothing
        for any other text, for a number too large for a float, and for one longer than
        maxNumberLength. Linear in the length of the text. */
    static std::optional<float> parse(const juce::String& text);

    /** Splits "40 %" or "-6dB" into the number and what follows it, trimmed ("%", "dB"); nothing
        when the text does not start with a number as parse() reads it. */
    static std::optional<std::pair<float, juce::String>> parseWithSuffix(const juce::String& text);
};
