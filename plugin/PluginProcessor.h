#pragma once

#include "MidiLearnManager.h"
#include "OndrelUnderwaterEffect.h"
#include "SharedImageSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    The object a host creates for each plug-in slot: owns the parameter tree, the effect engine and
    the editor's image set, and runs the block frame around the engine (input gain, dry/wet mix,
    output gain and the crossfade of the "on" switch against the untouched input).
*/
class TLOndrelUnderwaterEffectAudioProcessor : public juce::AudioProcessor,
                                               public juce::AudioProcessorValueTreeState::Listener
{
public:
    TLOndrelUnderwaterEffectAudioProcessor();
    ~TLOndrelUnderwaterEffectAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    /** Stores the parameter values, "presetIndex" and the MIDI mappings as JUCE's binary XML blob. */
    void getStateInformation(juce::MemoryBlock& destData) override;

    /** Restores a blob written by getStateInformation(). A blob that is not accepted leaves the
        parameters as they are; the MIDI mappings are reloaded from the state tree in every case. */
    void setStateInformation(const void* data, int sizeInBytes) override;

    /** True when setStateInformation() would take the parameter values from this blob. */
    bool wouldAcceptState(const void* data, int sizeInBytes) const;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    /** The 20 host parameters, in the order hosts list them. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Copies the current values of the 16 effect parameters into the engine's settings. */
    void updateParameters();

    /** The engine's current settings, as last copied from the parameters. */
    const OndrelUnderwaterEffect::Settings& getEngineSettings() const noexcept { return engine.settings; }

    /** Peak output level of the recent blocks, 0..1, for the editor's glow. */
    float getOutputLevel() const noexcept { return outputLevel.load(std::memory_order_relaxed); }

    /** The controller bindings and the learn state machine, for the editor's learn overlay. */
    MidiLearnManager& getMidiLearnManager() noexcept { return midiLearnManager; }

    juce::AudioProcessorValueTreeState apvts;
    FilmstripRenderer filmstripRenderer;

private:
    float rawValue(const juce::String& parameterID) const;
    void copyBlock(juce::AudioBuffer<float>& copy, const juce::AudioBuffer<float>& source);
    void mixAndCrossfade(juce::AudioBuffer<float>& buffer, float mix, float outGain);
    void publishOutputLevel(const juce::AudioBuffer<float>& buffer);

    OndrelUnderwaterEffect engine;

    // Keeps the process-wide pictures alive while this instance exists; filmstripRenderer shares them.
    SharedImageSet::Handle imageSet;

    int preparedBlockSize = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> onSmoother;
    std::atomic<float> outputLevel{0.0f};

    // Preallocated in prepareToPlay so that the audio thread never allocates for them.
    juce::AudioBuffer<float> dryCopy, wetCopy;

    MidiLearnManager midiLearnManager{apvts};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TLOndrelUnderwaterEffectAudioProcessor)
};
