#include "MessagePump.h"
#include "PluginEditor.h"
#include "PresetBrowser.h"
#include "PresetFileHandlers.h"
#include "PresetTestSupport.h"

namespace
{
/**
    A browser over the processor's presets, whose user presets live in a scratch folder, driven as
    the user drives it: keys, clicks, typing.
*/
class PresetBrowserTest : public PresetTest
{
protected:
    PresetBrowserTest()
    {
        // Something of the user's own to come back to.
        setValue(wetID, 12.0f);
        setValue(depthID, 33.0f);
        before = allValues();
    }

    std::unique_ptr<PresetBrowser> open()
    {
        auto browser = std::make_unique<PresetBrowser>(*manager, processor.getEditHistory());
        browser->setSize(1152, 647);
        browser->onClose = [this] { ++closes; };
        return browser;
    }

    static bool press(PresetBrowser& browser, int keyCode)
    {
        return browser.keyPressed(juce::KeyPress(keyCode));
    }

    EditHistory& history() { return processor.getEditHistory(); }

    static juce::Button& favouritesButton(PresetBrowser& browser)
    {
        for (auto* part : browser.getChildren())
            if (part->getTitle() == "Favourites")
                return dynamic_cast<juce::Button&>(*part);
        throw std::logic_error("no Favourites button");
    }

    ParameterValues before;
    int closes = 0;
};
} // namespace

// The arrows load the preset under the cursor at once; Enter keeps it; the visit is one step.
TEST_F(PresetBrowserTest, ArrowsAuditionAndEnterKeepsAsOneUndoStep)
{
    auto browser = open();
    EXPECT_EQ(browser->getNumShown(), 250);
    EXPECT_EQ(browser->getCursorRow(), -1); // "Default" is not in the list

    EXPECT_TRUE(press(*browser, juce::KeyPress::downKey));
    EXPECT_EQ(manager->currentPresetIndex, 0);
    for (int i = 0; i < 6; ++i)
        press(*browser, juce::KeyPress::downKey);
    press(*browser, juce::KeyPress::upKey);
    press(*browser, juce::KeyPress::upKey);
    EXPECT_EQ(browser->getCursorRow(), 4);
    expectValues(kOndrelsLair);
    EXPECT_EQ(closes, 0);

    EXPECT_TRUE(press(*browser, juce::KeyPress::returnKey));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(browser->isVisible());
    expectValues(kOndrelsLair);
    EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair");

    history().undo();
    expectValues(before);
    EXPECT_EQ(manager->currentPresetName, "Default");
    EXPECT_FALSE(history().canUndo()); // the six presets heard on the way were not steps of their own
    history().redo();
    expectValues(kOndrelsLair);
}

// Opened on a preset the user has since changed, the cursor rests on it, and keeping it as it is
// keeps the changes: nothing is loaded and nothing is left to undo.
TEST_F(PresetBrowserTest, EnterOnTheCurrentPresetKeepsTheUsersChangesToIt)
{
    manager->loadFactoryPreset(4);
    setValue(wetID, 12.0f);
    const auto edited = allValues();
    history().clear();

    auto browser = open();
    EXPECT_EQ(browser->getCursorRow(), 4);
    EXPECT_TRUE(press(*browser, juce::KeyPress::returnKey));
    EXPECT_EQ(closes, 1);
    expectValues(edited);
    EXPECT_EQ(manager->currentPresetName, "005 - Ondrel's Lair");
    EXPECT_FALSE(history().canUndo());
}

// Escape goes back to the sound from before the browser opened, whatever was heard on the way,
// and leaves nothing to undo.
TEST_F(PresetBrowserTest, EscapeRestoresTheSoundFromBefore)
{
    auto browser = open();
    for (int i = 0; i < 5; ++i)
        press(*browser, juce::KeyPress::downKey);
    press(*browser, juce::KeyPress::pageDownKey);
    ASSERT_GT(manager->currentPresetIndex, 4);

    EXPECT_TRUE(press(*browser, juce::KeyPress::escapeKey));
    EXPECT_EQ(closes, 1);
    expectValues(before);
    EXPECT_EQ(manager->currentPresetName, "Default");
    EXPECT_EQ(manager->currentPresetIndex, -1);
    EXPECT_FALSE(history().canUndo());
}

// A host that restores a session while the browser is open has the last word: Escape then leaves
// the host's sound, as undo would.
TEST_F(PresetBrowserTest, EscapeAfterAHostRestoreKeepsTheRestoredSound)
{
    manager->loadFactoryPreset(11);
    const auto restoredValues = allValues();
    juce::MemoryBlock session;
    processor.getStateInformation(session);
    manager->loadDefaultPreset();
    setValue(wetID, 12.0f);

    auto browser = open();
    press(*browser, juce::KeyPress::downKey);
    processor.setStateInformation(session.getData(), static_cast<int>(session.getSize()));
    EXPECT_TRUE(press(*browser, juce::KeyPress::escapeKey));
    expectValues(restoredValues);
}

// Typing filters as it goes; Enter then takes the first match, a user preset as well as a
// factory one, into the A/B slot that plays.
TEST_F(PresetBrowserTest, TypingFiltersAndEnterLoadsTheFirstMatch)
{
    setValue(wetID, 64.0f);
    ASSERT_TRUE(PresetFileHandlers::savePreset(*manager, userFolder().getChildFile("Ondrel of Mine")));
    manager->loadFactoryPreset(4); // the browser opens on another preset, listed first of the matches
    history().record([this] { processor.getAbCompare().copyActiveToInactive(); });
    setValue(wetID, 12.0f);
    const auto slotsBefore = processor.getAbCompare().getSlots().createCopy();

    auto browser = open();
    EXPECT_EQ(browser->getNumShown(), 251);
    browser->setSearchText("ONDREL");
    ASSERT_EQ(browser->getNumShown(), 2);
    EXPECT_EQ(browser->getShown(0).name, "005 - Ondrel's Lair");
    EXPECT_EQ(browser->getShown(1).name, "Ondrel of Mine");
    EXPECT_TRUE(browser->getShown(1).isUserPreset());

    press(*browser, juce::KeyPress::downKey);
    press(*browser, juce::KeyPress::returnKey);
    EXPECT_EQ(manager->currentPresetName, "Ondrel of Mine");
    EXPECT_NEAR(value(wetID), 64.0f, 1.0e-4f);
    EXPECT_EQ(processor.getAbCompare().getActiveSlot(), AbCompare::Slot::a);
    EXPECT_TRUE(processor.getAbCompare().getSlots().getChild(0).isEquivalentTo(slotsBefore.getChild(0)))
        << "the slot that is not playing keeps its sound";

    auto again = open();
    again->setSearchText("ondrel");
    EXPECT_EQ(again->getCursorRow(), 1) << "the cursor stays on the current preset while it is listed";
    again->setSearchText("abyssal");
    press(*again, juce::KeyPress::returnKey); // the first match, without an arrow
    EXPECT_EQ(manager->currentPresetName, "001 - Abyssal Drift");
}

// A click on a name keeps it; a click on its star stars it, for this and every later browser.
TEST_F(PresetBrowserTest, ClicksKeepAPresetOrStarIt)
{
    {
        auto browser = open();
        browser->clickRow(2, true);
        EXPECT_TRUE(browser->isFavourite(browser->getShown(2)));
        EXPECT_EQ(closes, 0);
        EXPECT_EQ(manager->currentPresetIndex, -1); // a star loads nothing
        EXPECT_TRUE(
            pumpMessagesUntil([&] { return favouritesButton(*browser).getButtonText() == "Favourites  1"; }))
            << favouritesButton(*browser).getButtonText();
    }
    auto browser = open();
    EXPECT_TRUE(browser->isFavourite(browser->getShown(2)));
    browser->clickRow(7, false);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(manager->currentPresetIndex, 7);
    EXPECT_TRUE(history().canUndo());
}

// The window opens the browser from the preset's name and closes it when the user is done; the
// browser fits inside it, with readable text, at every size.
TEST_F(PresetBrowserTest, OpensInsideTheWindowAtEverySize)
{
    std::unique_ptr<TLOndrelUnderwaterEffectAudioProcessorEditor> editor(
        dynamic_cast<TLOndrelUnderwaterEffectAudioProcessorEditor*>(processor.createEditor()));
    for (const auto width : {768, 1152, 1920})
    {
        SCOPED_TRACE(width);
        editor->setSize(width, juce::roundToInt(width * 9.0 / 16.0) - 1);
        auto* box = dynamic_cast<juce::ComboBox*>(
            editor->getTaskbar().getChildren()[0]->getChildren()[2]); // the preset's name
        ASSERT_NE(box, nullptr);
        box->showPopup();
        auto* browser = editor->getPresetBrowser();
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->isVisible());
        EXPECT_EQ(browser->getBounds(), editor->getLocalBounds());
        for (auto* part : browser->getChildren())
        {
            EXPECT_TRUE(browser->getLocalBounds().contains(part->getBounds())) << part->getTitle();
            EXPECT_FALSE(part->getTitle().isEmpty()) << "every control is named for screen readers";
        }
        for (auto* part : browser->getChildren())
        {
            if (auto* list = dynamic_cast<juce::ListBox*>(part))
            {
                EXPECT_GE(list->getRowHeight(), 22);
            }
            if (auto* search = dynamic_cast<juce::TextEditor*>(part))
            {
                EXPECT_GE(search->getFont().getHeight(), 12.0f);
            }
        }
        press(*browser, juce::KeyPress::escapeKey);
        EXPECT_FALSE(browser->isVisible());
    }
}
