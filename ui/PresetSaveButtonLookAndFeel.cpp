#include "PresetSaveButtonLookAndFeel.h"

// The picture under the button is the whole look.
void PresetSaveButtonLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&,
                                                       bool, bool)
{
}

void PresetSaveButtonLookAndFeel::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) {}
