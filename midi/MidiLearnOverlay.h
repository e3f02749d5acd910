#pragma once

#include "MidiLearnManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Guides the user through a MIDI learn over the whole editor: it dims the window, shows a centred
    panel with an instruction or the confirmation, turns a click on a control into a binding, and
    offers Cancel (while waiting) and OK (once mapped). Escape cancels like the Cancel button.

    The learn state machine and the bindings belong to the MidiLearnManager; the overlay only reads
    its state and asks it to bind or finish. Its owner calls refresh() after each state change and
    removes the overlay once learning is over; removed earlier (the window closed), it ends the
    learn. Message thread only.
*/
class MidiLearnOverlay : public juce::Component
{
public:
    /** Parameter ID of the control under a point in editor coordinates, or empty. */
    using PointToParam = std::function<juce::String(juce::Point<int>)>;
    /** Display name for a parameter ID. */
    using ParamName = std::function<juce::String(const juce::String&)>;

    MidiLearnOverlay(MidiLearnManager& manager, PointToParam pointToParam, ParamName paramName);

    /** Ends a learn still in progress, as Cancel does (a binding already made stays). */
    ~MidiLearnOverlay() override;

    /** Shows the button that fits the manager's learn state, lays out and repaints. */
    void refresh();

    /** The instruction or confirmation for the manager's current learn state. */
    juce::String getMessageText() const;

    /** The centred panel: 55 % of the width within 360..640, 6 % down, 18 % of the height within
        120..200. */
    juce::Rectangle<float> getPanelBounds() const noexcept;

    /** Height of the panel's text: 16 % of the panel's height, at most 22. */
    float getTextHeight() const noexcept;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

    /** Ends learning once a binding is made; shown only in the Mapped state. */
    juce::TextButton okButton{"OK"};
    /** Ends learning without a binding; shown only while waiting for MIDI or for a control. */
    juce::TextButton cancelButton{"Cancel"};
    /** The text font; its height is set per paint. The editor gives its label font. */
    juce::Font font{18.0f};

private:
    juce::Rectangle<int> getPanelArea() const noexcept;

    MidiLearnManager& manager;
    PointToParam pointToParam;
    ParamName paramName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiLearnOverlay)
};
