#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class TLOndrelUnderwaterEffectAudioProcessor;

/**
    The preset strip along the top of the editor, laid over the taskbar drawn in the background art.
    (Placeholder: the controls arrive with the preset taskbar.)
*/
class TaskbarComponent : public juce::Component
{
public:
    TaskbarComponent(TLOndrelUnderwaterEffectAudioProcessor& processor,
                     juce::AudioProcessorValueTreeState& parameters);
    ~TaskbarComponent() override;

    /** The editor's horizontal scale (window width / 1920), for the menu and preset text sizes. */
    void setWindowRatio(float ratio);

    /** Called by the menu's "MIDI Learn..." item. */
    std::function<void()> onMidiLearn;
    /** Called by the menu's "Clear All MIDI Mappings" item. */
    std::function<void()> onClearMidiMappings;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TaskbarComponent)
};
