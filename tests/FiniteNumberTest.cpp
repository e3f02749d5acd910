/*
 * Checks how text becomes a float: one table pairs strings with the value or the refusal expected,
 * and a second test splits a leading number from its unit.
 */
#include "FiniteNumber.h"

#include <gtest/gtest.h>

#include <optional>

TEST(FiniteNumber, ReadsPlainDecimalNumbersOnly)
{
    // Two characters plus 62 zeros make 64, the longest text accepted here; one more zero is
    // refused though the value would still be 1.
    const juce::String sixtyFourCharacters = "1." + juce::String::repeatedString("0", 62);
    struct Case
    {
        juce::String text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"40", 40.0f},
        {" -6.5 ", -6.5f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"+1e-3", 0.001f},
        {"2.5E2", 250.0f},
        {"1e-999", 0.0f}, // nearer zero than a double goes: zero
        {sixtyFourCharacters, 1.0f},
        {sixtyFourCharacters + "0", std::nullopt}, // longer than any value needs
        {juce::String::repeatedString("9", 900000), std::nullopt},
        {"1e999", std::nullopt},
        {"1e39", std::nullopt}, // beyond a float
        {"nan", std::nullopt},
        {"-inf", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt}, // whatever the host's locale
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"loud", std::nullopt},
    };
    // Cut to 80 characters, or a failure on the 900000 nines would print them all.
    for (const auto& c : cases)
        EXPECT_EQ(FiniteNumber::parse(c.text), c.value) << c.text.substring(0, 80);
}

TEST(FiniteNumber, SplitsANumberFromTheUnitAfterIt)
{
    using Split = std::optional<std::pair<float, juce::String>>;
    EXPECT_EQ(FiniteNumber::parseWithSuffix("40 %"), Split({40.0f, "%"}));
    EXPECT_EQ(FiniteNumber::parseWithSuffix(" -6dB "), Split({-6.0f, "dB"}));
    // With no digits after it, the e is no exponent and stays in the suffix.
    EXPECT_EQ(FiniteNumber::parseWithSuffix("1e"), Split({1.0f, "e"}));
    // Only the space before the suffix is dropped, not the one inside it.
    EXPECT_EQ(FiniteNumber::parseWithSuffix(juce::CharPointer_UTF8("250 ms \xc2\xb5")),
              Split({250.0f, juce::CharPointer_UTF8("ms \xc2\xb5")}));
    EXPECT_EQ(FiniteNumber::parseWithSuffix("dB 6"), std::nullopt);
}
