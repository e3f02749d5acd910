/*
 * Turns a parameter's value into its display text: each formatter picks a unit and a number of
 * decimals by the value's size.
 */
#include "ParameterFormatters.h"

#include <cmath>
#include <cstdio>

namespace
{
/** Shortest text with at most six significant digits and no trailing zeros (printf's %g). */
juce::String generalForm(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}
} // namespace

juce::String fmtPercent(float value)
{
    if (std::abs(value) <= 0.05f)
        return "0 %";
    return juce::String(value, 1) + " %";
}

juce::String fmtGainInf(float value)
{
    // Two decimals would print anything from here down as -24.00, the bottom of the gain range, so
    // -23.99 still reads "-23.99 dB" while -24 reads "-inf dB".
    if (value <= -23.995f)
        return "-inf dB";
    if (std::abs(value) <= 0.005f)
        return "0 dB";
    return juce::String(value, 2) + " dB";
}

juce::String fmtFreq(float value)
{
    if (value >= 1000.0f)
        return juce::String(value / 1000.0f, 2) + " kHz";
    if (value < 100.0f)
        return juce::String(value, 2) + " Hz";
    return generalForm(value) + " Hz";
}

juce::String fmtMs(float value)
{
    if (value >= 1000.0f)
        return juce::String(value / 1000.0f, 2) + " s";
    return generalForm(value) + " ms";
}
