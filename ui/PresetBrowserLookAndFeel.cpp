/*
 * Sets the browser's colours once in the constructor, and the draw methods look them up again at
 * each paint. Buttons are drawn as pills whose fill follows toggle and hover state, text editors
 * as slightly rounded boxes whose outline follows keyboard focus. Editor colours are looked up
 * through the editor itself, so a colour set on one editor overrides the table here.
 */
#include "PresetBrowserLookAndFeel.h"

#include "EmbeddedFont.h"

PresetBrowserLookAndFeel::PresetBrowserLookAndFeel()
{
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF14253A));
    setColour(juce::TextButton::buttonOnColourId, juce::Colour(kOutline));
    setColour(juce::TextButton::textColourOffId, juce::Colour(kText));
    setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF060D15));
    setColour(juce::TextEditor::textColourId, juce::Colours::white);
    // The outline blue at alpha 0x66 (102 of 255, 40%), so the selection is a translucent tint.
    setColour(juce::TextEditor::highlightColourId, juce::Colour(kCursor));
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF2A4663));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(kOutline));
    setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::ScrollBar::thumbColourId, juce::Colour(kOutline).withAlpha(0.7f));
}

juce::Font PresetBrowserLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    // Read at each call, so a changed textHeight applies at the next repaint; the button's own
    // height plays no part.
    return EmbeddedFont::withHeight(textHeight);
}

void PresetBrowserLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                    const juce::Colour& colour, bool isMouseOver, bool)
{
    // The half-pixel inset keeps the 1-pixel outline, centred on its path, inside the bounds: a
    // button 20 high gives an area 19 high and a radius of 9.5.
    const auto area = button.getLocalBounds().toFloat().reduced(0.5f);
    const auto radius = area.getHeight() * 0.5f;
    // The on colour comes from this look-and-feel, so one set on a single button is ignored.
    auto fill = button.getToggleState() ? findColour(juce::TextButton::buttonOnColourId) : colour;
    if (isMouseOver)
        fill = fill.brighter(0.2f);
    g.setColour(fill);
    g.fillRoundedRectangle(area, radius);
    g.setColour(juce::Colour(kOutline).withAlpha(button.getToggleState() ? 1.0f : 0.5f));
    g.drawRoundedRectangle(area, radius, 1.0f);
}

void PresetBrowserLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                                        juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(juce::Rectangle<int>(width, height).toFloat(), 4.0f);
}

void PresetBrowserLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                                     juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor.
    const auto focused = editor.hasKeyboardFocus(true);
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle(juce::Rectangle<int>(width, height).toFloat().reduced(0.5f), 4.0f,
                           focused ? 1.5f : 1.0f);
}
