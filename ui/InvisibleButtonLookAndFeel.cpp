#include "InvisibleButtonLookAndFeel.h"

// The picture under the button is the whole look.
void InvisibleButtonLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&,
                                                      bool, bool)
{
}

void InvisibleButtonLookAndFeel::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) {}
