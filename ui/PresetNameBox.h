#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The preset box of the preset bar: it shows the current preset's name as a combo box does, but
    opening it calls `onOpen` (the preset browser) instead of dropping down the list of names.
*/
class PresetNameBox : public juce::ComboBox
{
public:
    std::function<void()> onOpen;

    void showPopup() override;
};
