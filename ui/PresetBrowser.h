#pragma once

#include "EditHistory.h"
#include "PresetBrowserLookAndFeel.h"
#include "PresetCatalogue.h"
#include "PresetFavourites.h"
#include "PresetFilter.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
    The preset browser, opened from the preset's name over the whole window: a search field, a row
    of group buttons with their counts (favourites, and the depth, space and motion of each preset,
    see PresetCharacter) and the list of the factory and user presets that match all of them.

    The list is made afresh each time the browser opens, so that user presets saved meanwhile are
    in it. The arrow keys move through the list and load the preset under the cursor at once, so
    that the user hears it; Enter or a click on a name keeps it and closes the browser, Escape or a
    click beside the panel closes it and puts back the sound from before it opened. The whole visit
    is one step of the edit history. A click on a row's star stars or unstars the preset.

    Everything here runs on the message thread.
*/
class PresetBrowser : public juce::Component,
                      private juce::ListBoxModel,
                      private juce::KeyListener,
                      private juce::AsyncUpdater
{
public:
    /** Both must outlive the browser. The visit begins here. */
    PresetBrowser(PresetManager& presets, EditHistory& history);
    /** A browser closed with its window keeps what the user chose. */
    ~PresetBrowser() override;

    /** Called once the browser has closed and hidden itself; its owner may delete it afterwards,
        but not from within the call. */
    std::function<void()> onClose;

    /** Gives the search field the keyboard focus, as the browser opens. */
    void focusSearchField();

    /** Types `text` into the search field, as the user does. */
    void setSearchText(const juce::String& text);

    /** Up and down (also page up and down) move the cursor and load its preset; Enter keeps it,
        Escape goes back to the sound from before. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** Keeps the preset under the cursor (loading it if it is not yet loaded) and closes. */
    void keep();
    /** Puts back the sound from before the browser opened and closes. */
    void revert();

    /** The presets listed, in order, and the row under the cursor (-1 for none). */
    int getNumShown() const noexcept { return static_cast<int>(shown.size()); }
    const PresetCatalogue::Entry& getShown(int row) const
    {
        return catalogue.getEntries()[shown[(size_t)row]];
    }
    int getCursorRow() const;

    /** A click on a listed row: on its star, or on its name. */
    void clickRow(int row, bool onStar);

    bool isFavourite(const PresetCatalogue::Entry& entry) const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    enum class Aspect
    {
        favourites,
        depth,
        space,
        motion
    };

    struct GroupButton
    {
        Aspect aspect;
        int group;
        juce::String name;
        juce::TextButton button;
    };

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    juce::String getNameForRow(int row) override;

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void handleAsyncUpdate() override;

    void addGroupButton(Aspect aspect, int group, const juce::String& name);
    bool isOn(const GroupButton& group) const;
    /** `chosen` with `group` picked, or with its aspect let go. */
    static PresetFilter withGroup(PresetFilter chosen, const GroupButton& group, bool on);
    void toggleGroup(const GroupButton& group);
    void searchChanged();
    /** Lists what the filter lets through, keeping the cursor on its preset where it is still
        listed; otherwise on the first row, or on none. */
    void refreshList(bool cursorFallsToFirst);
    void updateGroupButtons();
    std::optional<size_t> entryAt(int row) const;
    /** The row of the current preset, -1 when it is not listed. */
    int currentRow() const;
    void selectRow(int row);
    void moveCursor(int rows);
    void audition(int row);
    void close();
    juce::Rectangle<int> panelBounds() const;
    int groupButtonWidth(const GroupButton& group) const;
    /** Places the group buttons from the top of `area`, wrapping within its width; returns the
        height they take. */
    int layOutGroupButtons(juce::Rectangle<int> area);
    juce::String groupsText(const PresetCatalogue::Entry& entry) const;

    PresetManager& presetManager;
    EditHistory& editHistory;
    const EditHistory::Run visit;
    PresetCatalogue catalogue;
    PresetFavourites favourites;
    PresetFilter filter;
    std::vector<size_t> shown;
    /** Entry of the catalogue whose preset is loaded now by this visit; none at first. */
    std::optional<size_t> auditioned;
    bool closed = false;

    // Declared before the parts, so that it outlives every one that draws with it.
    PresetBrowserLookAndFeel lookAndFeel;
    juce::TextEditor searchField;
    std::vector<std::unique_ptr<GroupButton>> groupButtons;
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};
