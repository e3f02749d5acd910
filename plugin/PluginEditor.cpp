#include "PluginEditor.h"

#include "ControlTable.h"
#include "DesignSpace.h"
#include "EmbeddedFont.h"
#include "StateIdentifiers.h"
#include "TypedValueParser.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kFramesPerControl = 128;
constexpr float kLabelFontMinimumHeight = 9.0f;
constexpr float kGlowSmoothing = 0.35f;
constexpr float kGlowStepThreshold = 0.004f;

// Dragging with Shift or Ctrl (Cmd) held moves a control at about a tenth of the usual rate, for
// fine adjustment; Alt is left to JUCE's Alt-click return to the default value.
constexpr double kFineDragSensitivity = 0.25;
constexpr double kFineDragOffset = 0.05;
const auto kFineDragModifiers =
    juce::ModifierKeys::Flags(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                              juce::ModifierKeys::commandModifier);

constexpr juce::uint32 kEditingBackground = 0xF00B1622;
constexpr juce::uint32 kEditingOutline = 0xFF3A86C8;
} // namespace

TLOndrelUnderwaterEffectAudioProcessorEditor::TLOndrelUnderwaterEffectAudioProcessorEditor(
    juce::AudioProcessor& processor, PluginState& state, PresetManager& presets, EditHistory& history,
    AbCompare& compare, MidiLearnManager& learning, const std::atomic<float>& outputLevelToShow,
    SharedImageSet& pictures)
    : AudioProcessorEditor(processor), pluginState(state), valueTreeState(state.parameters),
      presetManager(presets), editHistory(history), midiLearnManager(learning),
      outputLevel(outputLevelToShow), sharedImages(pictures),
      labelFont(EmbeddedFont::withHeight(kLabelFontMinimumHeight)), taskbar(presets, history, compare)
{
    // Every child exists before the first layout pass, so that pass places them all.
    for (size_t control = 0; control < sliders.size(); ++control)
    {
        setUpSlider(control);
        setUpLabel(control);
        frames[control] = frameIndexFor(control);
    }
    addAndMakeVisible(taskbar);
    taskbar.onMidiLearn = [this] { startMidiLearn(); };
    taskbar.onClearMidiMappings = [this] { clearMidiMappings(); };
    taskbar.onBrowsePresets = [this] { openPresetBrowser(); };

    // The keys of undo and redo reach the window wherever in it the user clicked last.
    setWantsKeyboardFocus(true);
    setResizable(true, true);
    setResizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio(16.0f / 9.0f);
    // Reopens at the size the user last gave it in this project, within the limits whatever the
    // project says.
    setSize(juce::jlimit(minWidth, maxWidth,
                         static_cast<int>(pluginState.getProperty(StateIds::editorWidth, defaultWidth))),
            juce::jlimit(minHeight, maxHeight,
                         static_cast<int>(pluginState.getProperty(StateIds::editorHeight, defaultHeight))));
    sizeRestored = true;
    startTimer(timerIntervalMs);
}

TLOndrelUnderwaterEffectAudioProcessorEditor::~TLOndrelUnderwaterEffectAudioProcessorEditor()
{
    stopTimer();
    // The learn overlay points the manager at this editor; it must never call into a dead one.
    midiLearnManager.onStateChanged = nullptr;
    endDragsLeftOpen();
    for (auto& slider : sliders)
        slider.removeListener(this);
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::endDragsLeftOpen()
{
    // A slider's attachment never ends the gesture of a drag that the window's closing cut short,
    // and a host recording in touch mode would hold that control for good.
    for (size_t control = 0; control < kNumControls; ++control)
        if (dragOpen[control])
            if (auto* parameter = valueTreeState.getParameter(getSliderSpecs()[control].paramID))
                parameter->endChangeGesture();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::setUpSlider(size_t control)
{
    const auto& entry = getSliderSpecs()[control];
    auto& slider = sliders[control];

    if (entry.kind == SliderSpec::linear)
    {
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setSliderSnapsToMousePosition(false);
    }
    else
        slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setLookAndFeel(&sliderLookAndFeel);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    slider.setVelocityModeParameters(kFineDragSensitivity, 1, kFineDragOffset, true, kFineDragModifiers);
    slider.addListener(this);
    addAndMakeVisible(slider);

    if (auto* parameter = valueTreeState.getParameter(entry.paramID))
    {
        sliderAttachments[control] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            valueTreeState, entry.paramID, slider);
        // Screen readers announce the control by its parameter's name; the value comes from the
        // attachment's value texts.
        slider.setTitle(parameter->getName(64));
    }
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::setUpLabel(size_t control)
{
    const auto& entry = getSliderSpecs()[control];
    auto& label = valueLabels[control];

    label.setJustificationType(entry.kind == SliderSpec::linear ? juce::Justification::centredRight
                                                                : juce::Justification::centred);
    label.setEditable(false, true, false);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::textColourId, juce::Colour(entry.labelColour));
    label.setColour(juce::Label::backgroundWhenEditingColourId, juce::Colour(kEditingBackground));
    label.setColour(juce::Label::textWhenEditingColourId, juce::Colours::white);
    label.setColour(juce::Label::outlineWhenEditingColourId, juce::Colour(kEditingOutline));
    label.setMinimumHorizontalScale(0.7f);

    if (auto* parameter = valueTreeState.getParameter(entry.paramID))
    {
        label.setText(parameter->getCurrentValueAsText(), juce::dontSendNotification);
        label.setTitle(parameter->getName(64));
    }

    label.onTextChange = [this, control] { commitLabelText(control); };
    addAndMakeVisible(label);
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::commitLabelText(size_t control)
{
    auto* parameter = valueTreeState.getParameter(getSliderSpecs()[control].paramID);
    if (parameter == nullptr)
        return;

    auto& label = valueLabels[control];
    // Text that means no value (a typo, "nan", an empty entry) leaves the value alone.
    if (const auto value = TypedValueParser::normalisedValueFor(*parameter, label.getText()))
        editHistory.record(
            [parameter, value]
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost(*value);
                parameter->endChangeGesture();
            });
    label.setText(parameter->getCurrentValueAsText(), juce::dontSendNotification);
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::clearMidiMappings()
{
    midiLearnManager.clearAllMappings();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::startMidiLearn()
{
    // The overlay of an earlier learn ends its learn as it goes, so it goes before the new one starts.
    midiLearnOverlay.reset();
    auto& manager = midiLearnManager;
    manager.startLearning();

    midiLearnOverlay = std::make_unique<MidiLearnOverlay>(
        manager, [this](juce::Point<int> position) { return parameterAt(position); },
        [this](const juce::String& parameterID) { return parameterName(parameterID); });
    midiLearnOverlay->font = labelFont;
    addAndMakeVisible(*midiLearnOverlay);
    midiLearnOverlay->setBounds(getLocalBounds());
    midiLearnOverlay->toFront(true); // takes the keyboard focus, so Escape cancels

    // The manager may report after this window closed; the safe pointer turns that into nothing.
    manager.onStateChanged =
        [safeThis = juce::Component::SafePointer<TLOndrelUnderwaterEffectAudioProcessorEditor>(this)]
    {
        juce::MessageManager::callAsync(
            [safeThis]
            {
                if (safeThis != nullptr)
                    safeThis->refreshMidiLearnOverlay();
            });
    };
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::openPresetBrowser()
{
    if (presetBrowser != nullptr && presetBrowser->isVisible())
        return;
    presetBrowser = std::make_unique<PresetBrowser>(presetManager, editHistory);
    presetBrowser->onClose = [this] { closePresetBrowser(); };
    addAndMakeVisible(*presetBrowser);
    presetBrowser->setBounds(getLocalBounds());
    // The strip stays above it, so the name shows each preset the user moves to.
    taskbar.toFront(false);
    presetBrowser->focusSearchField();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::closePresetBrowser()
{
    grabKeyboardFocus(); // the keys of undo and redo reach the window again
    // The browser closes from within its own key and mouse handlers, which must not find it gone.
    juce::MessageManager::callAsync(
        [safeThis = juce::Component::SafePointer<TLOndrelUnderwaterEffectAudioProcessorEditor>(this)]
        {
            if (safeThis != nullptr && safeThis->presetBrowser != nullptr &&
                !safeThis->presetBrowser->isVisible())
                safeThis->presetBrowser.reset();
        });
}

juce::String TLOndrelUnderwaterEffectAudioProcessorEditor::parameterAt(juce::Point<int> position) const
{
    // Only the controls are learnable: "on" has none, and empty ground names nothing.
    for (size_t control = 0; control < sliders.size(); ++control)
        if (sliders[control].isVisible() && sliders[control].getBounds().contains(position))
            return getSliderSpecs()[control].paramID;
    return {};
}

juce::String
TLOndrelUnderwaterEffectAudioProcessorEditor::parameterName(const juce::String& parameterID) const
{
    auto* parameter = valueTreeState.getParameter(parameterID);
    return parameter != nullptr ? parameter->getName(256) : juce::String();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::refreshMidiLearnOverlay()
{
    if (midiLearnOverlay == nullptr)
        return;

    if (midiLearnManager.getLearnState() == MidiLearnManager::Idle)
        midiLearnOverlay.reset();
    else
        midiLearnOverlay->refresh();
}

int TLOndrelUnderwaterEffectAudioProcessorEditor::frameIndexFor(size_t control)
{
    auto& slider = sliders[control];
    const auto frame = (int)(slider.valueToProportionOfLength(slider.getValue()) * (double)kFramesPerControl);
    return juce::jlimit(0, kFramesPerControl - 1, frame);
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::resized()
{
    const DesignSpace space(getWidth(), getHeight());
    taskbar.setWindowRatio(space.sx);
    if (midiLearnOverlay != nullptr)
        midiLearnOverlay->setBounds(getLocalBounds());
    if (presetBrowser != nullptr)
        presetBrowser->setBounds(getLocalBounds());
    taskbar.setBounds(space.mapRounded(TaskbarLayout::strip));

    const auto labelFontHeight = juce::jmax(16.0f * space.sy, kLabelFontMinimumHeight);
    const auto& entries = getSliderSpecs();
    for (size_t control = 0; control < sliders.size(); ++control)
    {
        sliders[control].setBounds(space.mapRounded(entries[control].bounds));
        valueLabels[control].setBounds(space.mapRounded(entries[control].getLabelBox()));
        valueLabels[control].setFont(labelFont.withHeight(labelFontHeight));
    }
    resizedAtMs = juce::Time::getMillisecondCounter();
    rememberSize();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::rememberSize()
{
    // Only a size the user chose is stored: opening the window must not mark the project as changed.
    if (!sizeRestored ||
        (static_cast<int>(pluginState.getProperty(StateIds::editorWidth, defaultWidth)) == getWidth() &&
         static_cast<int>(pluginState.getProperty(StateIds::editorHeight, defaultHeight)) == getHeight()))
        return;

    pluginState.setProperty(StateIds::editorWidth, getWidth());
    pluginState.setProperty(StateIds::editorHeight, getHeight());
}

bool TLOndrelUnderwaterEffectAudioProcessorEditor::isResizing() const noexcept
{
    return juce::Time::getMillisecondCounter() - resizedAtMs < resizeSettleMs;
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::acquireImagesFor(float physicalScale)
{
    const auto wanted = FilmstripImageSet::resolutionFor(physicalScale);
    if (!imagesFollowScale || (images != nullptr && wanted == imageResolution))
        return;

    images = sharedImages.acquire(FilmstripImageSet::findResourceFolder(
                                      juce::File::getSpecialLocation(juce::File::currentExecutableFile)),
                                  wanted, SharedImageSet::kDefaultKeepAliveMs, &frames);
    imageResolution = wanted;
    taskbar.setImages(images);
    layerCache.invalidate();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::setImages(SharedImageSet::Handle newImages)
{
    images = std::move(newImages);
    imagesFollowScale = false;
    taskbar.setImages(images);
    layerCache.invalidate();
    repaint();
}

bool TLOndrelUnderwaterEffectAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (!modifiers.isCommandDown())
        return false;
    const auto character = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    const auto keyCode = juce::CharacterFunctions::toLowerCase((juce::juce_wchar)key.getKeyCode());
    const auto is = [&](juce::juce_wchar letter) { return character == letter || keyCode == letter; };

    if (is('z') && !modifiers.isShiftDown())
        editHistory.undo();
    else if (is('y') || (is('z') && modifiers.isShiftDown()))
        editHistory.redo();
    else
        return false;
    taskbar.updateCompareState(); // the arrows and the switch show the step at once
    return true;
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::paint(juce::Graphics& g)
{
    const EditorLayerCache::Layout window{getWidth(), getHeight(),
                                          g.getInternalContext().getPhysicalPixelScaleFactor()};
    acquireImagesFor(window.scale);
    // Building every layer at each step of a drag would make the corner lag behind the mouse: until
    // the size settles, the layers of the last settled size are stretched instead. A new scale
    // (another screen) is built at once, as the old layers would look wrong there however stretched.
    const auto stretch =
        isResizing() && layerCache.hasValidLayers() && layerCache.getLayout().scale == window.scale;
    layerCache.update(*images, frames, stretch ? layerCache.getLayout() : window);
    layerCache.draw(g, window, glowLevel);
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::timerCallback()
{
    updateFrames();
    updateValueLabels();
    updateGlow();
    taskbar.updateCompareState();
    settleLayers();
    // Once the window is on screen, the strips it did not need yet follow, off the message thread.
    if (images != nullptr)
        sharedImages.finishDecodingInBackground(images);
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::settleLayers()
{
    const auto& built = layerCache.getLayout();
    if (!isResizing() && (built.width != getWidth() || built.height != getHeight()))
        repaint();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::updateFrames()
{
    bool anyChanged = false;
    for (size_t control = 0; control < sliders.size(); ++control)
    {
        const auto frame = frameIndexFor(control);
        if (frame != frames[control])
        {
            frames[control] = frame;
            anyChanged = true;
        }
    }
    if (anyChanged)
        repaint();
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::updateValueLabels()
{
    const auto& entries = getSliderSpecs();
    for (size_t control = 0; control < valueLabels.size(); ++control)
    {
        auto& label = valueLabels[control];
        if (label.isBeingEdited())
            continue;
        if (auto* parameter = valueTreeState.getParameter(entries[control].paramID))
            label.setText(parameter->getCurrentValueAsText(), juce::dontSendNotification);
    }
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::updateGlow()
{
    const auto level = outputLevel.load(std::memory_order_relaxed);
    // The glow picks a picture by its level; a level that is not a number must not pick one.
    const auto target = std::isfinite(level) ? std::pow(juce::jlimit(0.0f, 1.0f, level), 0.6f) : 0.0f;
    const auto next = glowLevel + (target - glowLevel) * kGlowSmoothing;
    if (std::abs(next - glowLevel) > kGlowStepThreshold)
    {
        glowLevel = next;
        repaint();
    }
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::setGlowLevel(float level)
{
    glowLevel = juce::jlimit(0.0f, 1.0f, level);
    repaint();
}

std::optional<size_t>
TLOndrelUnderwaterEffectAudioProcessorEditor::controlOf(const juce::Slider* slider) const
{
    const auto found =
        std::find_if(sliders.begin(), sliders.end(), [slider](auto& s) { return &s == slider; });
    if (found == sliders.end())
        return std::nullopt;
    return (size_t)std::distance(sliders.begin(), found);
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    const auto control = controlOf(slider);
    if (!control.has_value())
        return;

    frames[*control] = frameIndexFor(*control);
    repaint(EditorLayerCache::getControlArea((int)*control, DesignSpace(getWidth(), getHeight())));
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::sliderDragStarted(juce::Slider* slider)
{
    if (const auto control = controlOf(slider))
        dragOpen[*control] = true;
}

void TLOndrelUnderwaterEffectAudioProcessorEditor::sliderDragEnded(juce::Slider* slider)
{
    if (const auto control = controlOf(slider))
        dragOpen[*control] = false;
}
