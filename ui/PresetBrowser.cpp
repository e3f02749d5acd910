/*
 * Lets the user filter, hear and choose presets, with one edit history run covering everything
 * from the constructor to keep() or revert(). Two numberings matter: a row counts within the
 * filtered list, while an entry is an index into the catalogue, and `shown` maps the first to the
 * second. Changes to the search text or the groups go into `filter`, and refreshList() rebuilds
 * `shown`, the button counts and the cursor from it. The cursor is the list's selected row; moving
 * it loads nothing by itself, as loading is left to audition(). `auditioned` remembers the loaded
 * entry, so that the same preset is not loaded twice in a row.
 */
#include "PresetBrowser.h"

#include "DesignSpace.h"
#include "EmbeddedFont.h"
#include "PlainPopupMenu.h"
#include "TaskbarLayout.h"

#include <algorithm>

namespace
{
using Colours = PresetBrowserLookAndFeel;

// Height of a list row or group button as a multiple of the text height: text 10 pixels high gives
// 19.
constexpr float kRowHeightPerText = 1.9f;
constexpr int kPanelDesignWidth = 1000;
// At the smaller window sizes the panel grows past its design width, up to the window's margin,
// so that a name, its mark and its groups still fit side by side.
constexpr int kSmallestPanelWidth = 600;
constexpr int kWindowMargin = 8;

// A middle dot between spaces, given as UTF-8 bytes and so read with fromUTF8(). getNameForRow()
// swaps it for a comma in the text for screen readers.
const juce::String kGroupSeparator = juce::String::fromUTF8(" \xc2\xb7 ");

void drawStar(juce::Graphics& g, juce::Rectangle<float> area, bool filled)
{
    // The star spans 0.6 of the row's height: in a row of 20 pixels its points reach 6 from the
    // centre and its notches 2.7.
    const auto radius = area.getHeight() * 0.3f;
    juce::Path star;
    star.addStar(area.getCentre(), 5, radius * 0.45f, radius);
    if (filled)
    {
        g.setColour(juce::Colour(Colours::kStar));
        g.fillPath(star);
    }
    else
    {
        g.setColour(juce::Colour(Colours::kDimText));
        g.strokePath(star, juce::PathStrokeType(1.0f));
    }
}

/** The small "user" mark after the name of a preset of the user's own. */
void drawUserMark(juce::Graphics& g, juce::Rectangle<float> area, float textHeight)
{
    g.setColour(juce::Colour(Colours::kOutline));
    // Half a pixel inwards, the one-pixel outline falls on whole pixels and stays inside the area.
    g.drawRoundedRectangle(area.reduced(0.5f), area.getHeight() * 0.5f, 1.0f);
    g.setFont(EmbeddedFont::withHeight(textHeight));
    g.drawText("user", area, juce::Justification::centred, false);
}
} // namespace

PresetBrowser::PresetBrowser(PresetManager& presets, EditHistory& history)
    : presetManager(presets), editHistory(history), visit(history.beginRun()), catalogue(presets),
      favourites(presets.userPresetFolder)
{
    setTitle("Preset browser");
    setLookAndFeel(&lookAndFeel);
    setWantsKeyboardFocus(true);

    searchField.setTitle("Search presets");
    searchField.setTextToShowWhenEmpty("Search presets", juce::Colour(Colours::kDimText));
    searchField.onTextChange = [this] { searchChanged(); };
    // The same listener sits on the field and on the list, so the browser's keys work whichever of
    // them has the focus.
    searchField.addKeyListener(this);
    addAndMakeVisible(searchField);

    // Buttons are added aspect by aspect, and layOutGroupButtons() relies on each aspect's buttons
    // being neighbours in the vector.
    addGroupButton(Aspect::favourites, 0, "Favourites");
    for (int group = 0; group < PresetCharacter::numDepths; ++group)
        addGroupButton(Aspect::depth, group, PresetCharacter::nameOf(PresetCharacter::Depth(group)));
    for (int group = 0; group < PresetCharacter::numSpaces; ++group)
        addGroupButton(Aspect::space, group, PresetCharacter::nameOf(PresetCharacter::Space(group)));
    for (int group = 0; group < PresetCharacter::numMotions; ++group)
        addGroupButton(Aspect::motion, group, PresetCharacter::nameOf(PresetCharacter::Motion(group)));

    list.setTitle("Presets");
    list.setModel(this);
    list.addKeyListener(this);
    addAndMakeVisible(list);

    // This needs the buttons and the list's model in place, since it sets the counts and makes the
    // list ask for its rows. The cursor then goes to the current preset, or to no row if that is
    // not listed.
    refreshList(false);
    selectRow(currentRow());
    // What plays is the current preset as the user left it: keeping it must not load it afresh.
    auditioned = entryAt(currentRow());
}

PresetBrowser::~PresetBrowser()
{
    // An update still waiting after a click on a star must not arrive during or after destruction.
    cancelPendingUpdate();
    // keep() and revert() have already ended the run when `closed` is set; ending it here as well
    // would follow a revert with a keep.
    if (!closed)
        editHistory.keepRun(visit);
    // The field and the list are destroyed only after this body, so they must first let go of
    // their pointers to the browser. The same goes for the look-and-feel, which JUCE expects
    // nobody to be using when it is destroyed.
    searchField.removeKeyListener(this);
    list.removeKeyListener(this);
    list.setModel(nullptr);
    setLookAndFeel(nullptr);
}

void PresetBrowser::addGroupButton(Aspect aspect, int group, const juce::String& name)
{
    // Each button lives on the heap, so the reference captured by onClick stays valid when the
    // vector grows.
    auto& added = *groupButtons.emplace_back(new GroupButton{aspect, group, name, {}});
    // Indexed by Aspect, so the order must match the enum. The prefix tells a screen reader which
    // aspect a group belongs to.
    static const char* const aspectNames[] = {"", "Depth ", "Space ", "Motion "};
    added.button.setTitle(aspectNames[static_cast<int>(aspect)] + name);
    // The button does not flip itself: its state is set from the filter in updateGroupButtons(),
    // so the two cannot disagree.
    added.button.setClickingTogglesState(false);
    // A click leaves the keyboard focus where it is, so typing and the arrow keys carry on.
    added.button.setWantsKeyboardFocus(false);
    added.button.onClick = [this, &added] { toggleGroup(added); };
    addAndMakeVisible(added.button);
}

void PresetBrowser::focusSearchField()
{
    searchField.grabKeyboardFocus();
}

void PresetBrowser::setSearchText(const juce::String& text)
{
    // Told at once: the field's own news of a change comes later, through the message loop.
    searchField.setText(text, false);
    searchChanged();
}

void PresetBrowser::searchChanged()
{
    filter.text = searchField.getText();
    refreshList(true);
}

bool PresetBrowser::isOn(const GroupButton& group) const
{
    switch (group.aspect)
    {
    case Aspect::favourites:
        return filter.favouritesOnly;
    case Aspect::depth:
        // An aspect without a choice is an empty optional, which equals no value, so none of its
        // buttons is on.
        return filter.depth == PresetCharacter::Depth(group.group);
    case Aspect::space:
        return filter.space == PresetCharacter::Space(group.group);
    case Aspect::motion:
        return filter.motion == PresetCharacter::Motion(group.group);
    }
    return false;
}

// Works on a copy, so updateGroupButtons() can try out a group without touching the filter in use.
PresetFilter PresetBrowser::withGroup(PresetFilter chosen, const GroupButton& group, bool on)
{
    switch (group.aspect)
    {
    case Aspect::favourites:
        chosen.favouritesOnly = on;
        break;
    case Aspect::depth:
        chosen.depth = on ? std::make_optional(PresetCharacter::Depth(group.group)) : std::nullopt;
        break;
    case Aspect::space:
        chosen.space = on ? std::make_optional(PresetCharacter::Space(group.group)) : std::nullopt;
        break;
    case Aspect::motion:
        chosen.motion = on ? std::make_optional(PresetCharacter::Motion(group.group)) : std::nullopt;
        break;
    }
    return chosen;
}

void PresetBrowser::toggleGroup(const GroupButton& group)
{
    // One group per aspect: picking another replaces it, picking it again lets the aspect go.
    filter = withGroup(filter, group, !isOn(group));
    refreshList(true);
}

void PresetBrowser::refreshList(bool cursorFallsToFirst)
{
    // Read before `shown` is cleared, because the row only has a meaning in the old list. If that
    // list held entries 2, 5 and 9 with the cursor on row 1, the entry is 5; in a new list of 5
    // and 9 the cursor lands on row 0.
    const auto cursorEntry = entryAt(getCursorRow());
    const auto& entries = catalogue.getEntries();
    shown.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        if (filter.matches(entries[i], favourites))
            shown.push_back(i);
    list.updateContent();
    updateGroupButtons();
    repaint(); // the note that nothing matches comes and goes

    // Without a cursor the search is for entries.size(), one past the last valid index, which is
    // never in `shown`.
    const auto kept = std::find(shown.begin(), shown.end(), cursorEntry.value_or(entries.size()));
    if (kept != shown.end())
        selectRow(static_cast<int>(std::distance(shown.begin(), kept)));
    else
        // After a search, Enter takes the first match.
        selectRow(cursorFallsToFirst && !shown.empty() ? 0 : -1);
    // The same row may now stand for another preset, even where the number of rows has not
    // changed.
    list.repaint();
}

void PresetBrowser::updateGroupButtons()
{
    const auto& entries = catalogue.getEntries();
    for (auto& group : groupButtons)
    {
        // The count says how many presets the list would hold with this group picked.
        const auto count = withGroup(filter, *group, true).count(entries, favourites);
        group->button.setButtonText(group->name + "  " + juce::String(count));
        group->button.setToggleState(isOn(*group), juce::dontSendNotification);
    }
    // The counts are part of the button texts, so the widths and perhaps the line breaks have
    // changed.
    resized();
}

std::optional<size_t> PresetBrowser::entryAt(int row) const
{
    // Covers both -1, the list's answer when nothing is selected, and rows past the end.
    if (!juce::isPositiveAndBelow(row, getNumShown()))
        return std::nullopt;
    return shown[static_cast<size_t>(row)];
}

int PresetBrowser::currentRow() const
{
    for (int row = 0; row < getNumShown(); ++row)
        if (PresetCatalogue::isCurrent(presetManager, getShown(row)))
            return row;
    return -1;
}

void PresetBrowser::selectRow(int row)
{
    // Only the selection changes here. The list model does not react to it, so a caller that wants
    // the preset heard must also call audition() or keep().
    if (row < 0)
        list.deselectAllRows();
    else
        list.selectRow(row);
}

int PresetBrowser::getCursorRow() const
{
    return list.getSelectedRow();
}

bool PresetBrowser::isFavourite(const PresetCatalogue::Entry& entry) const
{
    return favourites.contains(entry.favouriteKey);
}

bool PresetBrowser::keyPressed(const juce::KeyPress& key)
{
    // A page is one row less than fits, so one row stays in view as a landmark: 12 rows on screen
    // move the cursor by 11. It is at least 1, so that the page keys still move in a very low
    // list.
    const auto page = juce::jmax(1, list.getNumRowsOnScreen() - 1);
    if (key.isKeyCode(juce::KeyPress::upKey))
        moveCursor(-1);
    else if (key.isKeyCode(juce::KeyPress::downKey))
        moveCursor(1);
    else if (key.isKeyCode(juce::KeyPress::pageUpKey))
        moveCursor(-page);
    else if (key.isKeyCode(juce::KeyPress::pageDownKey))
        moveCursor(page);
    else if (key.isKeyCode(juce::KeyPress::returnKey))
        keep();
    else if (key.isKeyCode(juce::KeyPress::escapeKey))
        revert();
    else
        return false;
    // Keys handled above stop here; the others return false and go on to the search field as
    // typing.
    return true;
}

bool PresetBrowser::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Before the search field, which would take the arrows for its caret.
    return keyPressed(key);
}

void PresetBrowser::moveCursor(int rows)
{
    if (shown.empty())
        return;
    const auto current = getCursorRow();
    // Without a cursor, moving down starts at the first row and moving up at the last. Otherwise
    // the move stops at the ends: among 10 rows, 5 down from row 7 gives 9.
    const auto next =
        current < 0 ? (rows > 0 ? 0 : getNumShown() - 1) : juce::jlimit(0, getNumShown() - 1, current + rows);
    selectRow(next);
    audition(next);
}

void PresetBrowser::audition(int row)
{
    const auto entry = entryAt(row);
    // Loading the entry again would discard what the user has changed in it since.
    if (!entry || entry == auditioned)
        return;
    // This load is not recorded as a step of its own, because the run opened in the constructor
    // covers it.
    PresetCatalogue::load(presetManager, catalogue.getEntries()[*entry]);
    auditioned = entry;
    list.repaint(); // the mark of the current preset moves
}

void PresetBrowser::keep()
{
    // A search can put the cursor on a first match that was never loaded, so it is loaded now,
    // before the run ends. With no row under the cursor, what is playing is kept.
    audition(getCursorRow());
    editHistory.keepRun(visit);
    close();
}

void PresetBrowser::revert()
{
    editHistory.revertRun(visit);
    close();
}

void PresetBrowser::close()
{
    // Set before the owner is told, so that the destructor leaves the finished run alone.
    closed = true;
    setVisible(false);
    if (onClose)
        onClose();
}

void PresetBrowser::clickRow(int row, bool onStar)
{
    const auto entry = entryAt(row);
    if (!entry)
        return;
    if (onStar)
    {
        favourites.toggle(catalogue.getEntries()[*entry].favouriteKey);
        list.repaintRow(row);
        // Later: the row clicked may leave the list, and it is still handling its click.
        triggerAsyncUpdate();
        return;
    }
    // keep() acts on the row under the cursor, so the clicked row has to be selected first.
    selectRow(row);
    keep();
}

void PresetBrowser::handleAsyncUpdate()
{
    // If the cursor's preset has left the list, for example by losing its star while only
    // favourites are listed, no row is selected. Enter then keeps what is playing instead of
    // loading the first match.
    refreshList(false);
}

int PresetBrowser::getNumRows()
{
    return getNumShown();
}

juce::String PresetBrowser::groupsText(const PresetCatalogue::Entry& entry) const
{
    const auto& character = entry.character;
    return juce::String(PresetCharacter::nameOf(character.depth)) + kGroupSeparator +
           PresetCharacter::nameOf(character.space) + kGroupSeparator +
           PresetCharacter::nameOf(character.motion);
}

// Each part is cut off `area` as it is drawn: a square for the star on the left, then the groups
// on the right. The name and the user mark share what is left.
void PresetBrowser::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows beyond the end of the list, and getShown() does not check its
    // argument.
    if (!entryAt(row))
        return;
    const auto& entry = getShown(row);
    const auto textHeight = lookAndFeel.textHeight;
    const auto current = PresetCatalogue::isCurrent(presetManager, entry);
    auto area = juce::Rectangle<int>(width, height).toFloat();

    if (selected)
    {
        g.setColour(juce::Colour(Colours::kCursor));
        g.fillRoundedRectangle(area.reduced(1.0f), 3.0f);
    }
    if (current)
    {
        // A bar three pixels wide at the row's left edge, drawn before the star's square is cut
        // off the area.
        g.setColour(juce::Colour(Colours::kOutline));
        g.fillRect(area.withWidth(3.0f).reduced(0.0f, 3.0f));
    }
    drawStar(g, area.removeFromLeft((float)height), isFavourite(entry));

    const auto font = EmbeddedFont::withHeight(textHeight);
    const auto groups = groupsText(entry);
    g.setFont(font);
    g.setColour(juce::Colour(Colours::kDimText));
    const auto groupsArea = area.removeFromRight(font.getStringWidthFloat(groups) + textHeight);
    g.drawText(groups, groupsArea, juce::Justification::centredLeft, false);

    // Room for the mark is set aside before the name is measured, so a long name is shortened
    // rather than the mark pushed out. With text 10 pixels high that is 36 pixels: a gap of 4 and
    // a mark 32 wide.
    const auto markWidth = entry.isUserPreset() ? textHeight * 3.6f : 0.0f;
    const auto nameWidth =
        juce::jmin(font.getStringWidthFloat(entry.name) + 2.0f, area.getWidth() - markWidth);
    g.setFont(font);
    g.setColour(current ? juce::Colours::lightblue : juce::Colour(Colours::kText));
    g.drawText(entry.name, area.withWidth(nameWidth), juce::Justification::centredLeft, true);
    if (entry.isUserPreset())
        drawUserMark(g,
                     juce::Rectangle<float>(area.getX() + nameWidth + textHeight * 0.4f, 0.0f,
                                            markWidth - textHeight * 0.4f, (float)height)
                         .withSizeKeepingCentre(markWidth - textHeight * 0.4f, textHeight * 1.3f),
                     textHeight);
}

void PresetBrowser::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    // The star's square is as wide as the row is high, so clicks left of that width count as
    // clicks on the star. This must match the area cut off in paintListBoxItem().
    clickRow(row, event.x < list.getRowHeight());
}

juce::String PresetBrowser::getNameForRow(int row)
{
    if (!entryAt(row))
        return {};
    // Reads as the name, then "user preset" and "favourite" where they apply, the three groups and
    // "current", separated by commas. It says in words what the row shows by marks and colour.
    const auto& entry = getShown(row);
    return entry.name + (entry.isUserPreset() ? ", user preset" : "") +
           (isFavourite(entry) ? ", favourite" : "") + ", " +
           groupsText(entry).replace(kGroupSeparator, ", ") +
           (PresetCatalogue::isCurrent(presetManager, entry) ? ", current" : "");
}

juce::Rectangle<int> PresetBrowser::panelBounds() const
{
    const DesignSpace space(getWidth(), getHeight());
    // The window's limit wins over the smallest width. At a scale of 0.5 the design width gives
    // 500, raised to 600; in a window 580 wide that is cut to 564.
    const auto width =
        juce::jmin(getWidth() - 2 * kWindowMargin,
                   juce::jmax(kSmallestPanelWidth, juce::roundToInt(kPanelDesignWidth * space.sx)));
    // Just under the preset strip, which stays in view above it.
    const auto top = juce::roundToInt(TaskbarLayout::strip.getBottom() * space.sy) + kWindowMargin / 2;
    return {(getWidth() - width) / 2, top, width, getHeight() - kWindowMargin - top};
}

int PresetBrowser::groupButtonWidth(const GroupButton& group) const
{
    const auto textHeight = lookAndFeel.textHeight;
    // The text plus 1.6 text heights of padding, so 16 pixels at a text height of 10. It depends
    // on the button's current text and is only right once the count is set.
    return juce::roundToInt(
        EmbeddedFont::withHeight(textHeight).getStringWidthFloat(group.button.getButtonText()) +
        textHeight * 1.6f);
}

int PresetBrowser::layOutGroupButtons(juce::Rectangle<int> area)
{
    const auto textHeight = lookAndFeel.textHeight;
    const auto height = juce::roundToInt(textHeight * kRowHeightPerText);
    const auto gap = juce::roundToInt(textHeight * 0.4f);
    auto x = area.getX(), y = area.getY();
    const auto wrap = [&]
    {
        x = area.getX();
        y += height + gap;
    };
    for (auto first = groupButtons.begin(); first != groupButtons.end();)
    {
        // An aspect's groups stay together on one line where they fit on one, a wider gap from
        // the aspect before them.
        const auto aspect = (*first)->aspect;
        const auto last =
            std::find_if(first, groupButtons.end(), [aspect](auto& g) { return g->aspect != aspect; });
        int aspectWidth = 0;
        for (auto g = first; g != last; ++g)
            aspectWidth += groupButtonWidth(**g) + gap;
        // Added to the gap already left after the last button, this makes three gaps between
        // aspects: 12 pixels at a text height of 10.
        if (x > area.getX())
            x += gap * 2;
        // aspectWidth ends with a gap that needs no room, hence the subtraction: three buttons of
        // 50 with gaps of 4 add up to 162 but need 158. At the start of a line nothing wraps,
        // which would only leave that line blank.
        if (x > area.getX() && x + aspectWidth - gap > area.getRight())
            wrap();
        for (; first != last; ++first)
        {
            const auto width = groupButtonWidth(**first);
            // An aspect too wide for a whole line breaks between its buttons instead.
            if (x > area.getX() && x + width > area.getRight())
                wrap();
            (*first)->button.setBounds(x, y, width, height);
            x += width + gap;
        }
    }
    return y + height - area.getY();
}

void PresetBrowser::resized()
{
    // Set first, because the button widths, the row painting and the note for an empty list all
    // read it.
    lookAndFeel.textHeight = PlainPopupMenu::textHeightFor(DesignSpace(getWidth(), getHeight()).sx);
    const auto textHeight = lookAndFeel.textHeight;
    const auto rowHeight = juce::roundToInt(textHeight * kRowHeightPerText);
    const auto padding = juce::roundToInt(textHeight * 0.8f);
    auto inner = panelBounds().reduced(padding);

    searchField.setFont(EmbeddedFont::withHeight(textHeight));
    // setFont() applies to text typed from now on; the text already in the field has to be changed
    // separately.
    searchField.applyFontToAllText(EmbeddedFont::withHeight(textHeight));
    searchField.setIndents(juce::roundToInt(textHeight * 0.6f), juce::roundToInt(textHeight * 0.45f));
    searchField.setBounds(inner.removeFromTop(rowHeight + 4));
    inner.removeFromTop(padding);

    // The buttons are laid out in a copy of the area, and the height they report is then cut off
    // the real one, so the list gets whatever the wrapped lines leave.
    inner.removeFromTop(layOutGroupButtons(inner));
    inner.removeFromTop(padding);

    list.setRowHeight(rowHeight);
    list.setBounds(inner);
}

void PresetBrowser::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(Colours::kBackdrop));
    const auto panel = panelBounds().toFloat();
    g.setColour(juce::Colour(Colours::kPanel));
    g.fillRoundedRectangle(panel, 6.0f);
    g.setColour(juce::Colour(Colours::kOutline));
    g.drawRoundedRectangle(panel.reduced(0.5f), 6.0f, 1.0f);

    if (shown.empty())
    {
        g.setColour(juce::Colour(Colours::kDimText));
        g.setFont(EmbeddedFont::withHeight(lookAndFeel.textHeight));
        // Centred over the height of the first three rows, so the note appears near the top of the
        // empty list.
        g.drawText("No preset matches", list.getBounds().withHeight(list.getRowHeight() * 3),
                   juce::Justification::centred, false);
    }
}

void PresetBrowser::mouseDown(const juce::MouseEvent& event)
{
    // A click beside the panel leaves the browser as Escape does.
    if (!panelBounds().contains(event.getPosition()))
        revert();
}
