#include "PresetNavButtonLookAndFeel.h"

// The picture under the button is the whole look.
void PresetNavButtonLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&,
                                                      bool, bool)
{
}

void PresetNavButtonLookAndFeel::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) {}
