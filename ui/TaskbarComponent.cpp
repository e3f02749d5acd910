#include "TaskbarComponent.h"

namespace
{
/** Calls whatever `callback` holds at the time of the call. */
std::function<void()> callerOf(const std::function<void()>& callback)
{
    return [&callback]
    {
        if (callback)
            callback();
    };
}
} // namespace

TaskbarComponent::TaskbarComponent(PresetManager& presets, EditHistory& history, AbCompare& compare)
    : fileDialogs(presets, history, *this), presetBar(presets, history, fileDialogs),
      compareBar(history, compare)
{
    setLookAndFeel(&lookAndFeel);

    fileDialogs.refreshDisplay = [this] { presetBar.updatePresetDisplay(); };
    // A switch plays the other slot's sound under its own preset's name.
    compareBar.onSlotsSwitched = [this] { presetBar.updatePresetDisplay(); };
    // The editor may set and clear its callbacks at any time.
    presetBar.onMidiLearn = callerOf(onMidiLearn);
    presetBar.onClearMidiMappings = callerOf(onClearMidiMappings);
    presetBar.onBrowsePresets = callerOf(onBrowsePresets);

    addAndMakeVisible(presetBar);
    addAndMakeVisible(compareBar);
}

TaskbarComponent::~TaskbarComponent()
{
    setLookAndFeel(nullptr);
}

// Stores the scale the look and feel sizes its text by. A component without a parent is its own
// top-level component, so nothing is repainted before the taskbar has been added to a window.
void TaskbarComponent::setWindowRatio(float ratio)
{
    lookAndFeel.windowRatio = ratio;

    // The preset name is drawn at the new size once the window repaints.
    if (auto* window = getTopLevelComponent(); window != this)
        window->repaint();
}

void TaskbarComponent::resized()
{
    // The taskbar covers the strip; each bar and each part keeps its place in it at any size.
    const TaskbarLayout::Pixels strip(getWidth(), getHeight());
    presetBar.placeIn(strip);
    compareBar.placeIn(strip);
}
