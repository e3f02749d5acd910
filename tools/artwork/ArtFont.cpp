/*
 * Loads a typeface from a font file and draws text with sized, letter-spaced fonts derived from
 * it.
 */
#include "ArtFont.h"

ArtFont::ArtFont(const juce::File& fontFile)
{
    juce::MemoryBlock data;
    // An unreadable or empty file leaves the typeface null, which isValid() reports.
    if (fontFile.loadFileAsData(data) && data.getSize() > 0)
        typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

juce::Font ArtFont::withHeight(float height, float tracking) const
{
    return juce::Font(typeface).withHeight(height).withExtraKerningFactor(tracking);
}

void ArtFont::draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                   float tracking, juce::Justification justification) const
{
    g.setFont(withHeight(height, tracking));
    // The false turns off the ellipsis for text that does not fit.
    g.drawText(text, area, justification, false);
}
