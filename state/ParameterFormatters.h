#pragma once

#include <juce_core/juce_core.h>

/*  Value texts of the float parameters, shown by hosts and by the editor's value labels.
    All comparisons are made on the single-precision value.
*/

/** "0 %" near zero, otherwise one decimal followed by " %". */
juce::String fmtPercent(float value);

/** "-inf dB" at the bottom of the gain range, "0 dB" near zero, otherwise two decimals and " dB". */
juce::String fmtGainInf(float value);

/** Two decimals in kHz from 1000 Hz, two decimals in Hz below 100 Hz, the general form in between. */
juce::String fmtFreq(float value);

/** Two decimals in seconds from 1000 ms, otherwise the general form followed by " ms". */
juce::String fmtMs(float value);
