#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the preset browser: the deep blue of the window's value editors, white DM Sans, the
    strip's light blue for what is picked, and round-ended group buttons that light up while their
    group filters the list.
*/
class PresetBrowserLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetBrowserLookAndFeel();

    static constexpr juce::uint32 kPanel = 0xF00B1622;
    static constexpr juce::uint32 kOutline = 0xFF3A86C8;
    static constexpr juce::uint32 kText = 0xFFE6E9EF;
    static constexpr juce::uint32 kDimText = 0xFF8FA6BF;
    static constexpr juce::uint32 kCursor = 0x663A86C8;
    static constexpr juce::uint32 kStar = 0xFFFFC94A;
    static constexpr juce::uint32 kBackdrop = 0x99000000;

    /** The text height every part of the browser uses. */
    float textHeight = 12.0f;

    juce::Font getTextButtonFont(juce::TextButton&, int) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                              bool isMouseOver, bool isButtonDown) override;
    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};
