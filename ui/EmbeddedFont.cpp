/*
 * Builds a font of the requested height from typeface data in the binary, parsed only on the first
 * call.
 */
#include "EmbeddedFont.h"

#include "BinaryData.h"

namespace EmbeddedFont
{
juce::Font withHeight(float height)
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(
        BinaryData::DMSansRegular_ttf, (size_t)BinaryData::DMSansRegular_ttfSize);
    return juce::Font(typeface).withHeight(height);
}
} // namespace EmbeddedFont
