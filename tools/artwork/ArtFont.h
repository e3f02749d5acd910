#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The typeface of every text in the artwork (DM Sans, the editor's label font), with the letter
    spacing the console's engraved captions use.
*/
class ArtFont
{
public:
    /** Loads the typeface from a TrueType file; isValid() tells whether that worked. */
    explicit ArtFont(const juce::File& fontFile);

    bool isValid() const noexcept { return typeface != nullptr; }

    /** The font at a height in the units of the graphics context's transform. */
    juce::Font withHeight(float height, float tracking = 0.0f) const;

    /** Draws one line of text inside `area`. */
    void draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
              float tracking, juce::Justification justification) const;

private:
    juce::Typeface::Ptr typeface;
};
