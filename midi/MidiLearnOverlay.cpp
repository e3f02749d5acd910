/*
 * Lays a dimming layer over the editor during a MIDI learn and turns the manager's learn state
 * into a message, one visible button and the next step. The state is read from the manager on
 * every refresh, paint, click and key press, with no copy kept here, so refresh() has to follow
 * each state change. Painting, button layout and hit testing share one panel rectangle derived
 * from the component's size. Clicks outside the panel are resolved to a parameter ID and bound;
 * the buttons and Escape end the learn.
 */
#include "MidiLearnOverlay.h"

namespace
{
// The top byte is alpha: 0xB8 is 184 of 255, about 72 % opaque, so the controls to be clicked stay
// visible underneath.
constexpr juce::uint32 kDimColour = 0xB8000000;
constexpr juce::uint32 kPanelColour = 0xFF1C1C1C;
constexpr juce::uint32 kPanelOutlineColour = 0x40FFFFFF;
constexpr float kPanelCornerSize = 10.0f;
constexpr float kPanelOutlineThickness = 1.5f;
constexpr int kMinPanelWidth = 360, kMaxPanelWidth = 640;
constexpr float kMinPanelHeight = 120.0f, kMaxPanelHeight = 200.0f;
constexpr float kMaxTextHeight = 22.0f;
constexpr int kTextInsetX = 24, kTextInsetY = 16;
constexpr int kButtonStrip = 44;
constexpr int kButtonWidth = 110, kButtonHeight = 30;

void styleButton(juce::TextButton& button, const juce::String& title)
{
    button.setTitle(title);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::white);
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::black);
    button.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
}
} // namespace

MidiLearnOverlay::MidiLearnOverlay(MidiLearnManager& managerToUse, PointToParam pointToParamToUse,
                                   ParamName paramNameToUse)
    : manager(managerToUse), pointToParam(std::move(pointToParamToUse)), paramName(std::move(paramNameToUse))
{
    setTitle("MIDI learn");
    // Escape reaches keyPressed() only while this component or a child of it has the keyboard
    // focus.
    setWantsKeyboardFocus(true);

    styleButton(okButton, "Confirm MIDI mapping");
    styleButton(cancelButton, "Cancel MIDI learn");
    // Both buttons make the same call: by the time OK shows, the binding is already stored, so
    // confirming only leaves the learn state.
    okButton.onClick = [this] { manager.finishLearning(); };
    cancelButton.onClick = [this] { manager.finishLearning(); };
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);

    // Adding the buttons made both visible; this hides whichever does not fit the current state.
    refresh();
}

MidiLearnOverlay::~MidiLearnOverlay()
{
    // A learn nobody can see any more must not go on waiting: it would capture the next controller
    // and keep a bound one from driving its control.
    if (manager.getLearnState() != MidiLearnManager::Idle)
        manager.finishLearning();
}

void MidiLearnOverlay::refresh()
{
    const auto state = manager.getLearnState();
    okButton.setVisible(state == MidiLearnManager::Mapped);
    cancelButton.setVisible(state == MidiLearnManager::WaitingForMidi ||
                            state == MidiLearnManager::WaitingForControl);
    resized();
    repaint();
}

juce::String MidiLearnOverlay::getMessageText() const
{
    switch (manager.getLearnState())
    {
    case MidiLearnManager::WaitingForMidi:
        return "Touch a MIDI control to begin";
    case MidiLearnManager::WaitingForControl:
        return "Now touch a control in the plugin";
    case MidiLearnManager::Mapped:
    {
        const auto& param = manager.getLastMappedParam();
        // Calling an empty std::function would throw, so without a name lookup the parameter ID
        // itself is shown.
        const auto name = paramName ? paramName(param) : param;
        return name + " is now mapped to CC " + juce::String(manager.getLearnedCC()) + "  (Ch " +
               juce::String(manager.getLearnedChannel()) + ")";
    }
    case MidiLearnManager::Idle:
    default:
        return {};
    }
}

juce::Rectangle<float> MidiLearnOverlay::getPanelBounds() const noexcept
{
    const auto width = getWidth(), height = getHeight();
    // A width of 1000 gives 550, 1200 gives 660 and is capped at 640, and 600 gives 330 and is
    // raised to 360.
    auto panelWidth = juce::jmin(static_cast<int>(width * 0.55), kMaxPanelWidth);
    if (panelWidth < kMinPanelWidth + 1)
        panelWidth = kMinPanelWidth;
    const auto panelHeight = juce::jlimit(kMinPanelHeight, kMaxPanelHeight, height * 0.18f);
    return {static_cast<float>((width - panelWidth) / 2), static_cast<float>(static_cast<int>(height * 0.06)),
            static_cast<float>(panelWidth), panelHeight};
}

juce::Rectangle<int> MidiLearnOverlay::getPanelArea() const noexcept
{
    const auto panel = getPanelBounds();
    return {static_cast<int>(panel.getX()), static_cast<int>(panel.getY()),
            static_cast<int>(panel.getWidth()), static_cast<int>(panel.getHeight())};
}

float MidiLearnOverlay::getTextHeight() const noexcept
{
    return juce::jmin(getPanelBounds().getHeight() * 0.16f, kMaxTextHeight);
}

void MidiLearnOverlay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kDimColour));

    const auto panel = getPanelArea();
    g.setColour(juce::Colour(kPanelColour));
    g.fillRoundedRectangle(panel.toFloat(), kPanelCornerSize);
    g.setColour(juce::Colour(kPanelOutlineColour));
    g.drawRoundedRectangle(panel.toFloat(), kPanelCornerSize, kPanelOutlineThickness);

    g.setColour(juce::Colours::white);
    g.setFont(font.withHeight(getTextHeight()));
    // A panel 144 high leaves 144 - 32 - 44 = 68 for the text, which keeps it clear of the button.
    const auto textHeight = juce::jmax(0, panel.getHeight() - 2 * kTextInsetY - kButtonStrip);
    g.drawFittedText(getMessageText(),
                     {panel.getX() + kTextInsetX, panel.getY() + kTextInsetY,
                      panel.getWidth() - 2 * kTextInsetX, textHeight},
                     juce::Justification::centred, 3);
}

void MidiLearnOverlay::resized()
{
    const auto panel = getPanelArea();
    const juce::Rectangle<int> buttonArea{panel.getX() + panel.getWidth() / 2 - kButtonWidth / 2,
                                          panel.getBottom() - kButtonStrip, kButtonWidth, kButtonHeight};
    // The buttons can share one place because refresh() never shows both.
    okButton.setBounds(buttonArea);
    cancelButton.setBounds(buttonArea);
}

void MidiLearnOverlay::mouseDown(const juce::MouseEvent& event)
{
    // Only a click on a control binds; the panel and the empty ground around the controls keep waiting.
    if (manager.getLearnState() != MidiLearnManager::WaitingForControl)
        return;

    const auto position = event.getPosition();
    if (getPanelArea().contains(position) || !pointToParam)
        return;

    if (const auto param = pointToParam(position); param.isNotEmpty())
        manager.bindLearnedController(param);
}

bool MidiLearnOverlay::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets the key travel on to the parent component.
    if (key != juce::KeyPress::escapeKey || manager.getLearnState() == MidiLearnManager::Idle)
        return false;

    // This notifies the owner before it returns, and the owner may remove the overlay in response,
    // so no member is touched afterwards.
    manager.finishLearning();
    return true;
}
