/*
 * Tests the learn overlay against a real manager, without a window: clicks, keys and button
 * presses are direct calls to the handlers. The overlay turns a click position into a parameter ID
 * through a function given to it and passes the ID to the manager, whose learn state decides
 * whether anything is bound. The text and the buttons follow that state when refresh() is called,
 * so the tests call it after a change and before looking at what is shown.
 */
#include "MidiLearnOverlay.h"
#include "MidiLearnTestSupport.h"
#include "MouseClick.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Mapping = MidiLearnManager::Mapping;

/** Where the only learnable control of these tests sits, in overlay coordinates. */
const juce::Rectangle<int> kDepthControl{10, 300, 50, 50};

class LearnOverlay : public ::testing::Test
{
protected:
    // At this size the panel covers x 120 to 480 and y 24 to 144, well clear of the depth control.
    LearnOverlay() { overlay.setSize(600, 400); }

    void click(juce::Point<int> position) { overlay.mouseDown(mouseClickAt(overlay, position)); }

    /** Learning started and CC 74 on channel 1 received: the overlay waits for a control. */
    void captureController()
    {
        // Starting anew drops any earlier capture, so the helper can be used from any learn state.
        manager.startLearning();
        manager.handleMidi(controllerBuffer({{1, 74, 100}}));
        manager.timerCallback();
        ASSERT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForControl);
        overlay.refresh();
    }

    // Declared first so that JUCE's message system exists before the processor and the overlay are
    // built and is shut down after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    MidiLearnManager& manager = processor.getMidiLearnManager();
    // The first function gives an empty string for a position without a control, which the manager
    // ignores; the second gives the name shown once the binding is made.
    MidiLearnOverlay overlay{
        manager, [](juce::Point<int> p) { return kDepthControl.contains(p) ? depthID : juce::String(); },
        [this](const juce::String& id) { return processor.apvts.getParameter(id)->getName(256); }};
};
} // namespace

TEST_F(LearnOverlay, PanelAndButtonFollowTheWindowSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> panel;
        juce::Rectangle<int> button;
        float textHeight;
    };
    // 0.55 x 600 = 330 is raised to 360 and 0.18 x 400 = 72 to 120; at full size the width is held
    // at 640 and the text at 22 (0.16 x 194.4 would be 31.1).
    for (const auto& c : {Case{600, 400, {120, 24, 360, 120}, {245, 100, 110, 30}, 19.2f},
                          Case{1920, 1080, {640, 64, 640, 194.4f}, {905, 214, 110, 30}, 22.0f},
                          Case{1152, 647, {259, 38, 633, 120}, {520, 114, 110, 30}, 19.2f}})
    {
        // Resizing lays the overlay out anew. In the third case 0.55 x 1152 = 633.6 is cut to 633,
        // between the limits, while 0.18 x 647 = 116.5 is still raised to 120.
        overlay.setSize(c.width, c.height);
        const auto panel = overlay.getPanelBounds();
        EXPECT_EQ(panel.getPosition(), c.panel.getPosition()) << c.width;
        EXPECT_EQ(panel.getWidth(), c.panel.getWidth()) << c.width;
        EXPECT_NEAR(panel.getHeight(), c.panel.getHeight(), 1.0e-4f) << c.width;
        // Both buttons share one place, which works because they are not shown together.
        EXPECT_EQ(overlay.cancelButton.getBounds(), c.button) << c.width;
        EXPECT_EQ(overlay.okButton.getBounds(), c.button) << c.width;
        EXPECT_NEAR(overlay.getTextHeight(), c.textHeight, 1.0e-4f) << c.width;
    }
}

TEST_F(LearnOverlay, TextAndButtonFollowTheLearnState)
{
    const auto expectShowing = [this](const char* text, bool cancel, bool ok)
    {
        EXPECT_EQ(overlay.getMessageText(), text);
        EXPECT_EQ(overlay.cancelButton.isVisible(), cancel) << text;
        EXPECT_EQ(overlay.okButton.isVisible(), ok) << text;
    };

    manager.startLearning();
    overlay.refresh();
    expectShowing("Touch a MIDI control to begin", true, false);

    // Learning restarts here, which must not disturb the sequence of texts.
    captureController();
    expectShowing("Now touch a control in the plugin", true, false);

    click(kDepthControl.getCentre());
    overlay.refresh();
    expectShowing("Depth is now mapped to CC 74  (Ch 1)", false, true);
    EXPECT_EQ(manager.getMappings(), (std::vector<Mapping>{{74, 1, depthID}}));

    // OK closes the session but keeps the binding, which was already made by the click on the
    // control.
    overlay.okButton.onClick();
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle);
    EXPECT_EQ(manager.getMappings(), (std::vector<Mapping>{{74, 1, depthID}}));
}

TEST_F(LearnOverlay, OnlyAClickOnAControlBinds)
{
    captureController();

    const auto panel = overlay.getPanelBounds().toNearestInt();
    // A rectangle's right and bottom edges lie outside it, so its last inner point is one pixel
    // back: (479, 143) for this panel.
    for (const auto inPanel :
         {panel.getTopLeft(), panel.getCentre(), panel.getBottomRight() - juce::Point<int>(1, 1)})
        click(inPanel);
    click({300, 380}); // empty ground
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForControl);
    EXPECT_TRUE(manager.getMappings().empty());

    // The top left corner does belong to the control, so this click at (10, 300) is the first to
    // bind.
    click(kDepthControl.getTopLeft());
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Mapped);
}

// The click does land on a control; it is the missing capture that must stop the binding.
TEST_F(LearnOverlay, ClicksBindNothingUnlessAControllerWasCaptured)
{
    manager.startLearning();
    click(kDepthControl.getCentre());
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::WaitingForMidi);
    EXPECT_TRUE(manager.getMappings().empty());
}

TEST_F(LearnOverlay, CancelAndEscapeLeaveTheBindingsAlone)
{
    // An existing binding on another controller shows that cancelling neither adds the captured
    // one nor removes what was there.
    learnController(manager, 1, 10, wetID);
    const auto before = manager.getMappings();

    captureController();
    overlay.cancelButton.onClick();
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle);
    EXPECT_EQ(manager.getMappings(), before);

    captureController();
    EXPECT_TRUE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(manager.getLearnState(), MidiLearnManager::Idle);
    EXPECT_EQ(manager.getMappings(), before);

    // Returning false lets JUCE offer the key to other components, so an idle overlay does not
    // swallow Escape.
    EXPECT_FALSE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))) << "nothing left to cancel";
}
