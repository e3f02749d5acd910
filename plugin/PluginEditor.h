#pragma once

#include "EditHistory.h"
#include "EditorLayerCache.h"
#include "MidiLearnManager.h"
#include "MidiLearnOverlay.h"
#include "PluginState.h"
#include "PresetBrowser.h"
#include "PresetManager.h"
#include "SharedImageSet.h"
#include "TaskbarComponent.h"
#include "TransparentSliderLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

/**
    The plug-in's window: a picture of the console with invisible controls laid over it.

    Everything is placed in a 1920 x 1080 design space scaled to the window, which opens at
    1152 x 647 (or at the size the user last gave it, kept with the host's project) and resizes at
    16:9 between 768 x 431 and 1920 x 1079. The painted layers are, back
    to front: black, the background, every linear control's shadow, every control's current
    filmstrip frame, and a glow whose opacity follows the output level. The 19 sliders draw nothing;
    above them lie the value labels (double-click to type a value) and the preset taskbar.

    The painted layers are kept in the screen's own pixels (see EditorLayerCache), from the
    high-resolution pictures where the screen has more than about 1.4 physical pixels per window
    pixel. While the window is being resized they are stretched from the last size, and built afresh
    once the size has not changed for resizeSettleMs.

    A 33 ms timer follows the controls' frames, rewrites the value labels and moves the glow; it
    stops causing repaints once nothing changes.
*/
class TLOndrelUnderwaterEffectAudioProcessorEditor : public juce::AudioProcessorEditor,
                                                     private juce::Timer,
                                                     public juce::Slider::Listener
{
public:
    /** The window of `processor`, handed what it shows and drives: the plug-in state with its
        parameters, the presets, the edit history, the A/B compare, the controller bindings, the
        output level (0..1) the glow follows and the pictures every window shares. All must outlive
        the window. */
    TLOndrelUnderwaterEffectAudioProcessorEditor(juce::AudioProcessor& processor, PluginState& state,
                                                 PresetManager& presets, EditHistory& history,
                                                 AbCompare& compare, MidiLearnManager& learning,
                                                 const std::atomic<float>& outputLevel,
                                                 SharedImageSet& sharedImages);
    ~TLOndrelUnderwaterEffectAudioProcessorEditor() override;

    static constexpr int defaultWidth = 1152;
    static constexpr int defaultHeight = 647;
    static constexpr int minWidth = 768, minHeight = 431, maxWidth = 1920, maxHeight = 1079;
    static constexpr int timerIntervalMs = 33;
    static constexpr juce::uint32 resizeSettleMs = 200;

    /** Opens the MIDI learn overlay over the whole window. */
    void startMidiLearn();

    /** Opens the preset browser over the window below the preset strip, its search field focused;
        the preset box opens it. */
    void openPresetBrowser();

    /** The open preset browser; null while it is closed. */
    PresetBrowser* getPresetBrowser() noexcept { return presetBrowser.get(); }

    /** Ctrl+Z undoes the last step of the edit history; Ctrl+Shift+Z and Ctrl+Y redo it. */
    bool keyPressed(const juce::KeyPress& key) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** One refresh: the controls' frames, the value labels, the glow, and the finely drawn layers
        once a resize has settled. Called by the timer. */
    void timerCallback() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    /** The glow's current opacity, 0..1. */
    float getGlowLevel() const noexcept { return glowLevel; }

    /** Shows the glow at `level` (clamped to 0..1) until the timer moves it on toward the output
        level; for pictures of the window at a chosen loudness. */
    void setGlowLevel(float level);

    /** The slider of control table row `control`. */
    juce::Slider& getSlider(int control) { return sliders[(size_t)control]; }

    /** The value label of control table row `control`. */
    juce::Label& getValueLabel(int control) { return valueLabels[(size_t)control]; }

    /** The frame each control shows, 0..127. */
    const EditorLayerCache::Frames& getFrameIndices() const noexcept { return frames; }

    /** The pictures the window shows: acquired by the first paint, at the resolution its scale needs,
        unless setImages() gave others. */
    const FilmstripImageSet& getImages() const noexcept { return *images; }

    /** Shows `newImages` from the next paint on, at every scale, in place of the installed pictures. */
    void setImages(SharedImageSet::Handle newImages);

    /** The preset taskbar laid over the top of the picture. */
    TaskbarComponent& getTaskbar() noexcept { return taskbar; }

private:
    int frameIndexFor(size_t control);
    void setUpSlider(size_t control);
    std::optional<size_t> controlOf(const juce::Slider* slider) const;
    void endDragsLeftOpen();
    void setUpLabel(size_t control);
    void commitLabelText(size_t control);
    void clearMidiMappings();
    juce::String parameterAt(juce::Point<int> position) const;
    juce::String parameterName(const juce::String& parameterID) const;
    void refreshMidiLearnOverlay();
    void updateFrames();
    void updateValueLabels();
    void updateGlow();
    void acquireImagesFor(float physicalScale);
    bool isResizing() const noexcept;
    void rememberSize();
    void settleLayers();

    void closePresetBrowser();

    PluginState& pluginState;
    juce::AudioProcessorValueTreeState& valueTreeState;
    PresetManager& presetManager;
    EditHistory& editHistory;
    MidiLearnManager& midiLearnManager;
    const std::atomic<float>& outputLevel;
    SharedImageSet& sharedImages;
    // Declared before the sliders, so it outlives every slider that draws with it.
    TransparentSliderLAF sliderLookAndFeel;
    juce::Font labelFont;
    TaskbarComponent taskbar;
    // Shared with every other window of the process; none is decoded before a window first paints.
    SharedImageSet::Handle images;
    FilmstripImageSet::Resolution imageResolution = FilmstripImageSet::Resolution::standard;
    bool imagesFollowScale = true; // false once setImages() chose the pictures
    std::array<juce::Slider, kNumControls> sliders;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, kNumControls>
        sliderAttachments;
    // The controls whose drag has started and not ended.
    std::array<bool, kNumControls> dragOpen{};
    std::array<juce::Label, kNumControls> valueLabels;
    EditorLayerCache::Frames frames{};
    std::unique_ptr<MidiLearnOverlay> midiLearnOverlay;
    std::unique_ptr<PresetBrowser> presetBrowser;
    float glowLevel = 0.0f;
    EditorLayerCache layerCache;
    // Names the strip's icons when the mouse rests on them.
    juce::TooltipWindow tooltipWindow{this, 700};
    juce::uint32 resizedAtMs = 0;
    bool sizeRestored = false; // until then, sizes come from the constructor, not the user

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TLOndrelUnderwaterEffectAudioProcessorEditor)
};
