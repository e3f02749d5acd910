/*
 * Drives a taskbar over a live processor and compares what its controls show with the parameters,
 * stored preset and files behind them. The manager, edit history and compare object come from the
 * base fixture, so a test can destroy or rebuild the taskbar and still check the state it leaves.
 * Tests whose names end in OnScreen need a display: they open windows and pump the message loop
 * until the asynchronous menu or dialog has acted, while the others call handlers directly. Menus
 * and dialogs are windows of their own rather than children of the taskbar, so the helpers look
 * for them on the desktop.
 */
#include "MessagePump.h"
#include "PluginEditor.h"
#include "PresetBar.h"
#include "PresetFileHandlers.h"
#include "PresetTestSupport.h"
#include "TaskbarComponent.h"
#include "XDisplaySupport.h"

#include <functional>
#include <optional>

namespace
{
/**
    A taskbar over a processor whose user presets live in a scratch folder, with its five controls
    found the way a screen reader finds them: by their titles.
*/
class TaskbarTest : public PresetTest
{
protected:
    // The strip in the default 1152-wide window.
    TaskbarTest() { taskbar->setSize(349, 22); }

    juce::Component& control(const juce::String& title) const { return control(*taskbar, title); }

    // Looks exactly two levels down: the taskbar's children are the bars that hold the controls,
    // and the controls are their children. It is static so that a test can also search a taskbar
    // other than the fixture's.
    static juce::Component& control(TaskbarComponent& bar, const juce::String& title)
    {
        for (auto* room : bar.getChildren())
            for (auto* child : room->getChildren())
                if (child->getTitle() == title)
                    return *child;
        ADD_FAILURE() << "no control titled " << title;
        // Some reference has to be returned. The test is already marked as failed, and a caller's
        // reference cast to a type the bar is not throws std::bad_cast.
        return bar;
    }

    juce::Button& button(const juce::String& title) const
    {
        return dynamic_cast<juce::Button&>(control(title));
    }
    juce::ComboBox& presetBox() const { return dynamic_cast<juce::ComboBox&>(control("Preset")); }

    // Runs the handler itself rather than triggerClick(), which posts a message, so the handler
    // has run when this returns and no pumping is needed. The button's enabled state is not
    // consulted.
    void click(const juce::String& title) const { button(title).onClick(); }

    /** Picks a factory preset from the list as the user does (1-based number). */
    void pick(int number) const { presetBox().setSelectedId(number, juce::sendNotificationSync); }

    // Factory presets are the items 1 to 250. Default and user presets are no items: they appear
    // as text with id 0, which is JUCE's "nothing selected". The count therefore stays at 250 even
    // after a user preset is saved.
    void expectShown(const juce::String& text, int selectedId) const
    {
        EXPECT_EQ(presetBox().getText(), text);
        EXPECT_EQ(presetBox().getSelectedId(), selectedId);
        EXPECT_EQ(presetBox().getNumItems(), 250);
    }

    const PresetManager& current() const { return *manager; }

    /** Puts the taskbar in a window of its own, as the editor's window would show it. */
    void showOnScreen()
    {
        taskbar->addToDesktop(0);
        taskbar->setVisible(true);
        pumpMessages(50);
    }

    // Initialised after the base fixture's objects it refers to and destroyed before them. Tests
    // reset or replace it to play a window being closed or reopened while the processor lives on.
    std::unique_ptr<TaskbarComponent> taskbar =
        std::make_unique<TaskbarComponent>(*manager, processor.getEditHistory(), processor.getAbCompare());
};
/** The on-screen tests need an X display (`xvfb-run`); CTest runs them under one as "taskbar_on_screen". */
bool hasDisplay()
{
    return hasXDisplayForWindows();
}

/** JUCE shows its own file dialog unless one of these desktop helpers is installed. */
bool usesJuceFileDialog()
{
    // With such a helper on the PATH, JUCE hands the file dialog to another program, whose window
    // is no component of this process, so the desktop searches below would not find it.
    juce::StringArray path;
    path.addTokens(juce::SystemStats::getEnvironmentVariable("PATH", {}), ":", {});
    for (const auto& folder : path)
        for (const auto* helper : {"zenity", "kdialog"})
            if (juce::File(folder).getChildFile(helper).existsAsFile())
                return false;
    return true;
}

// Returns the first top-level component of this type that is showing, or nullptr. The desktop does
// not own it and neither does the caller: pumping messages can close and delete the window, so
// look it up again afterwards.
template <typename ComponentType>
ComponentType* findOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = dynamic_cast<ComponentType*>(desktop.getComponent(i));
            found != nullptr && found->isShowing())
            return found;
    return nullptr;
}

/** The windows of this process on screen. */
int showingWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    int showing = 0;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i)->isShowing())
            ++showing;
    return showing;
}

// Matches by component name, which for the dialogs here is their title, and skips windows that are
// hidden. Returns nullptr if there is none.
juce::Component* findWindowNamed(const juce::String& name)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i); window->getName() == name && window->isShowing())
            return window;
    return nullptr;
}

// JUCE names its popup menu window "menu" and keeps the class internal, so it can't be found by
// type.
juce::Component* findMenuWindow()
{
    return findWindowNamed("menu");
}

// Depth-first search below the parent, which is not tested itself. A child is tried before its own
// descendants, and nullptr means the whole tree held no such type.
template <typename ComponentType>
ComponentType* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*>(child))
            return found;
        if (auto* found = findChild<ComponentType>(*child))
            return found;
    }
    return nullptr;
}

// The same walk as findChild, but matching the exact text on the button, since a dialog holds
// several buttons of the same type.
juce::Button* findButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child);
            button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton(*child, text))
            return found;
    }
    return nullptr;
}
} // namespace

// Each hit area lies on its part of the strip's art, to the pixel, at any size of the window.
TEST_F(TaskbarTest, HitAreasFollowTheTaskbarArt)
{
    using Part = TaskbarLayout::Part;
    const std::pair<const char*, Part> parts[] = {{"Menu", Part::menu},
                                                  {"Save preset", Part::save},
                                                  {"Preset", Part::presetName},
                                                  {"Previous preset", Part::previous},
                                                  {"Next preset", Part::next},
                                                  {"Compare A/B", Part::abSwitch},
                                                  {"Copy to the other slot", Part::copy},
                                                  {"Undo", Part::undo},
                                                  {"Redo", Part::redo}};
    for (const auto& [width, height] : {std::pair{349, 22}, std::pair{582, 37}, std::pair{388, 25}})
    {
        taskbar->setSize(width, height);
        const auto scale = (float)width / TaskbarLayout::strip.getWidth();
        for (const auto& [title, part] : parts)
        {
            SCOPED_TRACE(juce::String(title) + " at " + juce::String(width));
            const auto art = TaskbarLayout::areaInStrip(part) * scale;
            auto& hitArea = control(title);
            // The hit area's own bounds are relative to the bar that holds it, so they are
            // converted to the taskbar's coordinates, in which the art is given.
            const auto hit = taskbar->getLocalArea(&hitArea, hitArea.getLocalBounds()).toFloat();
            EXPECT_NEAR(hit.getX(), art.getX(), 0.5f);
            EXPECT_NEAR(hit.getRight(), art.getRight(), 1.0f);
            // Only the horizontal edges follow the art. Vertically a hit area fills the strip from
            // top to bottom, whatever the height of its picture.
            EXPECT_EQ(hit.getY(), 0.0f);
            EXPECT_EQ(hit.getHeight(), (float)height);
        }
    }

    // 81.7 x 414 / 524.4 is 64.4999... in single precision.
    taskbar->setSize(582, 37);
    // The exact quotient is 64.5, right on the edge between two pixels, so the same formula in
    // another precision or order of operations could give 65. The position is relative to the bar
    // holding the box, not to the taskbar.
    EXPECT_EQ(control("Preset").getX(), 64);
}

// The compare bar's picture lands on the very pixels a picture drawn over the whole strip would, at
// any size: holding it in a bar of its own must not move a sample of it by a rounding.
TEST_F(TaskbarTest, CompareBarPictureMeetsThePixelsOfTheStripsArt)
{
    const auto& strip = TaskbarLayout::strip;
    const auto& bar = TaskbarLayout::compareBar;
    auto images = std::make_shared<FilmstripImageSet>();
    images->taskbarStates =
        juce::Image(juce::Image::ARGB, TaskbarLayout::CompareState::count * 312, 74, true);
    // Noise makes neighbouring pixels differ, so even a small shift in sampling shows up, and the
    // fixed seed repeats the same picture on every run. Full alpha keeps what lies behind the
    // picture out of the comparison.
    juce::Random noise(7);
    for (int y = 0; y < images->taskbarStates.getHeight(); ++y)
        for (int x = 0; x < images->taskbarStates.getWidth(); ++x)
            images->taskbarStates.setPixelAt(x, y, juce::Colour(noise.nextInt()).withAlpha((juce::uint8)255));
    taskbar->setImages(images);
    // B plays, with a step to undo: a cell well inside the picture's strip.
    processor.getEditHistory().record([this] { processor.getAbCompare().switchSlots(); });
    // No messages are pumped in this test, so the taskbar is told of the new state directly.
    taskbar->updateCompareState();
    const auto shownState = TaskbarLayout::CompareState{true, true, false}.index();

    // Each width gives another scale, and so another fractional position for the bar's left edge,
    // which is where a rounding would show.
    for (int width = 300; width <= 700; ++width)
    {
        const auto height = juce::roundToInt((float)width * bar.getHeight() / strip.getWidth());
        taskbar->setSize(width, height);
        const auto scale = (float)width / strip.getWidth();
        // The reference rectangle keeps its fractional left edge in the strip's coordinates. The
        // taskbar has to reach the same pixels from inside a child component, whose own position
        // is a whole pixel.
        const juce::Rectangle<float> art{(bar.getX() - strip.getX()) * scale, 0.0f, bar.getWidth() * scale,
                                         (float)height};
        juce::Image expected(juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g(expected);
            FilmstripImageSet::drawCell(g, images->taskbarStates, TaskbarLayout::CompareState::count,
                                        shownState, art);
        }

        // Only the compare bar's side: the preset bar to its left draws the preset's name.
        const auto shown = taskbar->createComponentSnapshot(taskbar->getLocalBounds());
        // Pixels are counted and checked once per size, so a mismatch gives one message instead of
        // one for each pixel. No tolerance is allowed.
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = (int)art.getX(); x < width; ++x)
                differing += shown.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "at " << width << " x " << height;
    }
}

TEST_F(TaskbarTest, OpensOnThePresetTheStateRemembers)
{
    expectShown("Default", 0);

    // The state stores a zero-based index and the list uses one-based ids, so 4 is shown as item
    // 5. Indices outside the bank, here 999 and -5, fall back to Default.
    for (const auto& [stored, shownText, shownId] :
         {std::tuple{4, "005 - Ondrel's Lair", 5}, std::tuple{999, "Default", 0},
          std::tuple{-5, "Default", 0}})
    {
        processor.apvts.state.setProperty("presetIndex", stored, nullptr);
        // A marker value: if opening the taskbar loaded the preset rather than just showing its
        // name, 12 would be overwritten.
        setValue(wetID, 12.0f);
        taskbar = std::make_unique<TaskbarComponent>(*manager, processor.getEditHistory(),
                                                     processor.getAbCompare());
        expectShown(shownText, shownId);
        EXPECT_FLOAT_EQ(value(wetID), 12.0f) << "opening the window changes no parameter";
    }
}

TEST_F(TaskbarTest, PickingFromTheListLoadsThatPreset)
{
    pick(5);
    expectValues(kOndrelsLair);
    expectShown("005 - Ondrel's Lair", 5);
    // Item 5 of the list is stored as index 4.
    EXPECT_EQ(static_cast<int>(storedPresetIndex()), 4);
}

TEST_F(TaskbarTest, SelectionWhoseTextIsNotTheItemsIsIgnored)
{
    setValue(wetID, 12.0f);
    auto& box = presetBox();
    // Selected silently, so that no preset is loaded yet and the handler first runs when it is
    // called below.
    box.setSelectedId(5, juce::dontSendNotification);
    // The box's own text field says something else than the item it last selected.
    auto* text = dynamic_cast<juce::Label*>(box.getChildComponent(0));
    // Relies on ComboBox keeping its text label as its first child. The assertion stops the test
    // if that does not hold.
    ASSERT_NE(text, nullptr);
    text->setText("My Sound", juce::dontSendNotification);

    // The box now has id 5 but the text "My Sound". The handler must load nothing: the wet value
    // stays at 12 and the index at -1, which stands for Default.
    box.onChange();

    EXPECT_FLOAT_EQ(value(wetID), 12.0f);
    EXPECT_EQ(current().currentPresetIndex, -1);
}

TEST_F(TaskbarTest, NextCyclesThroughTheBankAndBackToDefault)
{
    click("Next preset");
    expectShown("001 - Abyssal Drift", 1);
    click("Next preset");
    // Index 1 is the bank's second preset. The number in its own name is cut off at the first " -
    // " and the list's three-digit number put in its place.
    expectShown("002 - " + current().factoryPresets()[1].name.fromFirstOccurrenceOf(" - ", false, false), 2);

    pick(250);
    expectShown("250 - Endless Maelstrom", 250);
    click("Next preset");
    // Default sits between the two ends of the bank: 250 steps to Default, and the next click goes
    // on to 1. It is stored as index -1.
    expectShown("Default", 0);
    expectValues(kDefaults);
    EXPECT_EQ(static_cast<int>(storedPresetIndex()), -1);
    click("Next preset");
    expectShown("001 - Abyssal Drift", 1);
}

TEST_F(TaskbarTest, PreviousStopsAtDefault)
{
    pick(5);
    click("Previous preset");
    expectShown("004 - " + current().factoryPresets()[3].name.fromFirstOccurrenceOf(" - ", false, false), 4);

    // Unlike Next, Previous does not wrap round: 1 goes to Default, and a further click stays
    // there instead of jumping to 250.
    pick(1);
    click("Previous preset");
    expectShown("Default", 0);
    expectValues(kDefaults);

    // A sound shaped from Default is not wiped by one click.
    setValue(wetID, 12.0f);
    click("Previous preset");
    expectShown("Default", 0);
    // The expectation is a full set of defaults with only the wet value changed, so the check
    // covers the other parameters as well.
    auto shaped = kDefaults;
    shaped[wetID] = 12.0f;
    expectValues(shaped);
}

TEST_F(TaskbarTest, UserPresetShowsItsNameAndStepsOnToTheBank)
{
    setValue(wetID, 12.0f);
    // The name is given without an extension, and the save adds ".ondl".
    taskbar->saveChosenFile(userFolder().getChildFile("My Sound"));
    EXPECT_TRUE(userFolder().getChildFile("My Sound.ondl").existsAsFile());
    expectShown("My Sound", 0);

    // A user preset has no place in the bank, so stepping from it works as it does from Default:
    // Next goes to item 1 and Previous to Default.
    click("Next preset");
    expectShown("001 - Abyssal Drift", 1);

    // The step to item 1 has loaded another sound in between, so finding 12 again below shows that
    // the value came from the file.
    taskbar->loadChosenFile(userFolder().getChildFile("My Sound.ondl"));
    expectShown("My Sound", 0);
    EXPECT_FLOAT_EQ(value(wetID), 12.0f);
    click("Previous preset");
    expectShown("Default", 0);
}

TEST_F(TaskbarTest, UserPresetNameOutlivesTheWindowAndTravelsWithTheState)
{
    setValue(wetID, 12.0f);
    taskbar->saveChosenFile(userFolder().getChildFile("My Sound"));
    // The name has to survive in two ways: here for a new taskbar over the same processor, and
    // below through the saved state into another processor.
    taskbar =
        std::make_unique<TaskbarComponent>(*manager, processor.getEditHistory(), processor.getAbCompare());
    expectShown("My Sound", 0);

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    TLOndrelUnderwaterEffectAudioProcessor reloaded;
    reloaded.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Declared after the processor whose objects it refers to, so it is destroyed first.
    TaskbarComponent reopened(reloaded.getPresetManager(), reloaded.getEditHistory(),
                              reloaded.getAbCompare());
    EXPECT_EQ(dynamic_cast<juce::ComboBox&>(control(reopened, "Preset")).getText(), "My Sound");
    EXPECT_FLOAT_EQ(reloaded.apvts.getRawParameterValue(wetID)->load(), 12.0f);
}

// A host's preset menu, undo, revert or A/B restores a state while the window stays open.
TEST_F(TaskbarTest, FollowsTheStoredPresetWhoeverChangesIt)
{
    // A second processor produces the saved states, so the one under test meets them only through
    // setStateInformation, as it would from a host.
    TLOndrelUnderwaterEffectAudioProcessor other;
    auto& otherPresets = other.getPresetManager();
    otherPresets.presetFolder = userFolder();
    const auto stateOfOther = [&other]
    {
        juce::MemoryBlock state;
        other.getStateInformation(state);
        return state;
    };
    otherPresets.loadFactoryPreset(4);
    const auto factoryState = stateOfOther();
    PresetFileHandlers::savePreset(otherPresets, userFolder().getChildFile("My Sound"));
    const auto userState = stateOfOther();
    otherPresets.loadDefaultPreset();
    const auto defaultState = stateOfOther();
    // Shares the manager with the fixture's taskbar, so a step made here must also appear there.
    TaskbarComponent secondWindow(*manager, processor.getEditHistory(), processor.getAbCompare());

    struct Case
    {
        const char* change;
        std::function<void()> make;
        const char* shown;
        int selectedId;
    };
    // The returned function holds the state by reference. The blocks passed in must outlive the
    // cases, as the local states above do.
    const auto restore = [this](const juce::MemoryBlock& state)
    {
        return [this, &state]
        { processor.setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    };
    // The order matters: each case must show something other than the one before it, or the wait
    // would succeed at once. The display goes from Default to 005, My Sound, Default, 005 and 006,
    // and the last step needs the 005 restored just before it.
    const Case cases[] = {
        {"host restores a factory preset", restore(factoryState), "005 - Ondrel's Lair", 5},
        {"host restores a user preset", restore(userState), "My Sound", 0},
        {"host restores the default", restore(defaultState), "Default", 0},
        {"host restores a factory preset again", restore(factoryState), "005 - Ondrel's Lair", 5},
        {"another window steps on", [&secondWindow] { secondWindow.selectNextPreset(); }, "006 - ", 6},
    };
    for (const auto& c : cases)
    {
        c.make();
        // The taskbar catches up through the message loop and not within the call, so the test
        // waits for the text before checking the rest.
        EXPECT_TRUE(pumpMessagesUntil([&] { return presetBox().getText().startsWith(c.shown); })) << c.change;
        EXPECT_EQ(presetBox().getSelectedId(), c.selectedId) << c.change;
        EXPECT_EQ(current().currentPresetName, presetBox().getText()) << c.change;
    }
}

TEST_F(TaskbarTest, CancelledDialogsChangeNothing)
{
    pick(5);
    setValue(wetID, 12.0f);
    // An empty File is what JUCE's file chooser returns when it is cancelled.
    taskbar->saveChosenFile({});
    taskbar->loadChosenFile({});
    expectShown("005 - Ondrel's Lair", 5);
    EXPECT_FLOAT_EQ(value(wetID), 12.0f);
    EXPECT_EQ(userFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

TEST_F(TaskbarTest, MenuItemsByID)
{
    int learns = 0, clears = 0;
    taskbar->onMidiLearn = [&] { ++learns; };
    taskbar->onClearMidiMappings = [&] { ++clears; };
    pick(5);
    setValue(wetID, 12.0f);

    // 0 is what a JUCE menu reports when it is dismissed without a choice, while 5 and -1 belong
    // to no item that acts.
    for (const int ignored : {0, 5, -1})
        taskbar->handleMenuResult(ignored);
    EXPECT_FLOAT_EQ(value(wetID), 12.0f);
    expectShown("005 - Ondrel's Lair", 5);
    EXPECT_EQ(learns + clears, 0);

    taskbar->handleMenuResult(PresetBar::midiLearnItem);
    taskbar->handleMenuResult(PresetBar::clearMidiMappingsItem);
    EXPECT_EQ(learns, 1);
    EXPECT_EQ(clears, 1);

    taskbar->handleMenuResult(PresetBar::resetToDefaultItem);
    expectValues(kDefaults);
    expectShown("Default", 0);

    // Without the editor's callbacks the MIDI items do nothing.
    taskbar->onMidiLearn = nullptr;
    taskbar->onClearMidiMappings = nullptr;
    // Passing here means not throwing: calling an empty std::function would throw
    // std::bad_function_call.
    taskbar->handleMenuResult(PresetBar::midiLearnItem);
    taskbar->handleMenuResult(PresetBar::clearMidiMappingsItem);
}

// The dialog warns about the name it returns; "Keep" becomes "Keep.ondl" only afterwards.
TEST_F(TaskbarTest, ExistingPresetSurvivesADeclinedReplace)
{
    const auto existing = userFolder().getChildFile("Keep.ondl");
    ASSERT_TRUE(existing.replaceWithText("precious"));
    std::optional<juce::File> asked;
    bool answerYes = false;
    // Replaces the question with one that answers at once, so no window is needed. It reads
    // answerYes by reference, so the same function declines first and agrees later.
    taskbar->getFileDialogs().confirmReplace = [&](const juce::File& file, std::function<void(bool)> answer)
    {
        asked = file;
        answer(answerYes);
    };
    setValue(wetID, 12.0f);

    taskbar->saveChosenFile(userFolder().getChildFile("Keep"));
    ASSERT_TRUE(asked.has_value());
    // The question must name the file that would really be overwritten, with its extension, not
    // the name that was passed in.
    EXPECT_EQ(*asked, existing);
    EXPECT_EQ(existing.loadFileAsString(), "precious");
    expectShown("Default", 0);

    answerYes = true;
    taskbar->saveChosenFile(userFolder().getChildFile("Keep"));
    // The root tag of a saved preset, which shows that the old text has been replaced.
    EXPECT_TRUE(existing.loadFileAsString().contains("PARAMETERS"));
    expectShown("Keep", 0);

    // A new name, and the exact name the dialog already warned about, are saved without asking.
    asked.reset();
    taskbar->saveChosenFile(userFolder().getChildFile("Fresh"));
    taskbar->saveChosenFile(existing);
    EXPECT_FALSE(asked.has_value());
    EXPECT_TRUE(userFolder().getChildFile("Fresh.ondl").existsAsFile());
}

TEST_F(TaskbarTest, AnswerArrivingAfterTheWindowClosedIsDropped)
{
    const auto existing = userFolder().getChildFile("Keep.ondl");
    ASSERT_TRUE(existing.replaceWithText("precious"));
    std::function<void(bool)> pendingAnswer;
    // Keeps the answer instead of giving it, as a question still open on screen would.
    taskbar->getFileDialogs().confirmReplace = [&](const juce::File&, std::function<void(bool)> answer)
    { pendingAnswer = std::move(answer); };

    taskbar->saveChosenFile(userFolder().getChildFile("Keep"));
    ASSERT_TRUE(pendingAnswer);
    taskbar.reset();
    // The callback now outlives the taskbar it was made for. It must notice that and do nothing:
    // neither touch the destroyed object nor write the file.
    pendingAnswer(true);

    EXPECT_EQ(existing.loadFileAsString(), "precious");
}

// The menu's result arrives asynchronously, after the menu closed: the window can be gone by then.
TEST_F(TaskbarTest, MenuChoiceArrivingAfterTheWindowClosedIsDroppedOnScreen)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    showOnScreen();

    const auto chooseResetFromTheMenu = [this]
    {
        click("Menu");
        // The menu window exists as soon as the click returns, and only its result comes later, so
        // nothing is pumped here.
        auto* menu = findMenuWindow();
        ASSERT_NE(menu, nullptr);
        // Each press moves down to the next item that can be chosen, so the number of presses
        // depends on the menu's order. An item added above the reset needs one more.
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey)); // "Load Preset..."
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey)); // "Reset to Default"
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    };

    // The first round is the control. It shows that these keys do reach the reset, so the second
    // round can't pass merely because nothing was chosen.
    setValue(wetID, 12.0f);
    chooseResetFromTheMenu();
    EXPECT_TRUE(pumpMessagesUntil([this] { return value(wetID) == kDefaults.at(wetID); }))
        << "the menu was driven to its reset item";

    setValue(wetID, 12.0f);
    chooseResetFromTheMenu();
    // Destroyed before any message is pumped, so the menu's result is still on its way.
    taskbar.reset();
    // Nothing is expected to happen, so there is no condition to wait for, only a fixed time in
    // which a late result could do its harm.
    pumpMessages(200);
    EXPECT_FLOAT_EQ(value(wetID), 12.0f);
}

TEST_F(TaskbarTest, SaveDialogAsksBeforeReplacingAndClosesWithTheWindowOnScreen)
{
    if (!hasDisplay() || !usesJuceFileDialog())
        GTEST_SKIP() << "needs a display and JUCE's own file dialog";
    showOnScreen();
    const auto existing = userFolder().getChildFile("Keep.ondl");
    ASSERT_TRUE(existing.replaceWithText("precious"));

    juce::FileChooserDialogBox* dialog = nullptr;
    juce::FileBrowserComponent* browser = nullptr;
    juce::Button* save = nullptr;
    // Shared by both rounds: it clicks Save, waits for the dialog and fills in the three pointers,
    // which belong to the dialog and not to the test.
    const auto openSaveDialog = [&]
    {
        click("Save preset");
        pumpMessagesUntil([] { return findOnDesktop<juce::FileChooserDialogBox>() != nullptr; });
        dialog = findOnDesktop<juce::FileChooserDialogBox>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName(), "Save Preset");
        browser = findChild<juce::FileBrowserComponent>(*dialog);
        save = findButton(*dialog, "Save");
        ASSERT_NE(browser, nullptr);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(browser->getRoot(), userFolder());
    };

    openSaveDialog();
    // A failed ASSERT inside the lambda leaves only the lambda, so the test must stop here itself
    // before it uses a null pointer.
    if (HasFatalFailure())
        return;
    browser->setFileName("First");
    save->triggerClick();
    EXPECT_TRUE(pumpMessagesUntil([this] { return userFolder().getChildFile("First.ondl").existsAsFile(); }));
    pumpMessages(50);
    EXPECT_EQ(presetBox().getText(), "First");

    openSaveDialog();
    if (HasFatalFailure())
        return;
    // The full name with ".ondl" makes the file dialog itself ask about replacing. Without the
    // extension the question would come from the taskbar after the dialog.
    browser->setFileName(existing.getFileName());
    save->triggerClick();
    pumpMessagesUntil([] { return findOnDesktop<juce::AlertWindow>() != nullptr; });
    auto* warning = findOnDesktop<juce::AlertWindow>();
    ASSERT_NE(warning, nullptr);
    warning->triggerButtonClick("Cancel");
    EXPECT_TRUE(pumpMessagesUntil([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }))
        << "the question closes once it is answered";
    pumpMessages(50);
    EXPECT_EQ(existing.loadFileAsString(), "precious");
    // Compares pointers: it must be the same dialog, still open, and not a new one.
    ASSERT_EQ(findOnDesktop<juce::FileChooserDialogBox>(), dialog) << "declining returns to the dialog";

    // The user closes the window while the dialog is still open: the dialog closes with it.
    taskbar.reset();
    // Counts every showing window of the process, the taskbar's own included, so nothing at all
    // may be left.
    EXPECT_TRUE(pumpMessagesUntil([] { return showingWindows() == 0; }));
    pumpMessages(50);
    EXPECT_EQ(existing.loadFileAsString(), "precious");
}

// A dialog left behind would stay modal over the host and drop a confirmed save.
TEST_F(TaskbarTest, DialogsCloseWithTheWindowOnScreen)
{
    if (!hasDisplay() || !usesJuceFileDialog())
        GTEST_SKIP() << "needs a display and JUCE's own file dialog";
    // A window left over from elsewhere would keep the count above zero and make each wait below
    // fail for the wrong reason.
    ASSERT_EQ(showingWindows(), 0);

    struct Case
    {
        const char* dialog;
        std::function<void(TaskbarComponent&)> open;
    };
    const auto existing = userFolder().getChildFile("Keep.ondl");
    ASSERT_TRUE(existing.replaceWithText("precious"));
    // The first two open file dialogs. The third saves over an existing file by its name without
    // the extension, which brings up the taskbar's own question.
    const Case cases[] = {
        {"Save Preset", [](TaskbarComponent& bar) { bar.onPresetSaveClicked(); }},
        {"Load Preset", [](TaskbarComponent& bar) { bar.loadCustomPreset(); }},
        {"Replace Preset",
         [this](TaskbarComponent& bar) { bar.saveChosenFile(userFolder().getChildFile("Keep")); }},
    };
    for (const auto& c : cases)
    {
        // The whole window, as a host shows it.
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        editor->addToDesktop(0);
        editor->setVisible(true);
        pumpMessages(50);
        auto& bar = dynamic_cast<TLOndrelUnderwaterEffectAudioProcessorEditor&>(*editor).getTaskbar();

        c.open(bar);
        EXPECT_TRUE(pumpMessagesUntil([&] { return findWindowNamed(c.dialog) != nullptr; })) << c.dialog;
        // Closes the editor while the dialog is open and unanswered. Both have to go, and as
        // nobody agreed to replace the file, its text must be unchanged at the end.
        editor.reset();
        EXPECT_TRUE(pumpMessagesUntil([] { return showingWindows() == 0; })) << c.dialog;
    }
    EXPECT_EQ(existing.loadFileAsString(), "precious");
}

TEST_F(TaskbarTest, ARefusedPresetFileIsNamedInADialogThatClosesWhenAnsweredOnScreen)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    showOnScreen();
    pick(5);
    const auto before = allValues();
    const auto hostile = scratch.getChildFile("Forum Download.ondl");
    // The text holds a mix value beside the processing instruction, so a loader that applied the
    // rest of the file could change the values compared below.
    ASSERT_TRUE(
        hostile.replaceWithText(R"(<PARAMETERS><?pi x?>text<PARAM id="mix" value="50"/></PARAMETERS>)"));

    taskbar->loadChosenFile(hostile);
    ASSERT_TRUE(pumpMessagesUntil([] { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
    auto* notice = findOnDesktop<juce::AlertWindow>();
    EXPECT_TRUE(notice->getDescription().contains("Forum Download.ondl")) << notice->getDescription();
    EXPECT_TRUE(notice->getDescription().contains("processing instruction")) << notice->getDescription();
    // Refusal is all or nothing: the parameters and the shown preset stay as they were before the
    // attempt.
    EXPECT_EQ(allValues(), before);
    EXPECT_EQ(presetBox().getText(), "005 - Ondrel's Lair");

    notice->triggerButtonClick("OK");
    EXPECT_TRUE(pumpMessagesUntil([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));
}

TEST_F(TaskbarTest, AnsweringReplaceSavesAndClosesTheQuestionOnScreen)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    showOnScreen();
    const auto existing = userFolder().getChildFile("Keep.ondl");
    ASSERT_TRUE(existing.replaceWithText("old"));

    // The confirmation is not replaced in this test, so the real question opens and its button has
    // to lead to the save.
    taskbar->saveChosenFile(userFolder().getChildFile("Keep"));
    ASSERT_TRUE(pumpMessagesUntil([] { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
    findOnDesktop<juce::AlertWindow>()->triggerButtonClick("Replace");

    EXPECT_TRUE(pumpMessagesUntil([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));
    EXPECT_TRUE(existing.loadFileAsString().contains("PARAMETERS"));
    EXPECT_EQ(presetBox().getText(), "Keep");
}

// A screen reader meets the strip's controls by their names, in the order they sit; the bars that
// hold them are no stops of their own.
TEST_F(TaskbarTest, AScreenReaderMeetsTheControlsByNameInTheirOrderOnScreen)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    showOnScreen();
    // A step to undo and one to redo, so that no arrow is disabled and left out.
    click("Next preset");
    click("Next preset");
    // Two steps forward and one undone leave one step on each side, which enables both arrows once
    // the taskbar is updated.
    processor.getEditHistory().undo();
    taskbar->updateCompareState();

    juce::StringArray met;
    // The bars that hold the controls are left out of the accessibility tree, so the controls
    // appear as direct children of the taskbar's handler. JUCE creates that handler only for a
    // component in a native window, hence the need for a display.
    for (const auto* node : taskbar->getAccessibilityHandler()->getChildren())
        met.add(node->getComponent().getTitle());
    EXPECT_EQ(met.joinIntoString(", "),
              "Menu, Save preset, Preset, Previous preset, Next preset, Compare A/B, "
              "Copy to the other slot, Undo, Redo");
}
