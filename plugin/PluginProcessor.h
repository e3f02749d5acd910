#pragma once

#include "EditHistory.h"
#include "FixedDelay.h"
#include "MidiLearnManager.h"
#include "NonParameterStateWatcher.h"
#include "OndrelUnderwaterEffect.h"
#include "PluginState.h"
#include "PresetManager.h"
#include "SettingGlide.h"
#include "SharedImageSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <vector>

/**
    The object a host creates for each plug-in slot: owns the parameter tree and the effect engine,
    and runs the block frame around the engine (input gain, dry/wet mix, output gain and the
    crossfade of the "on" switch against the untouched input). It reports the engine's latency and
    delays the untouched input by as much, so that the dry signal, the bypass and a host's own bypass
    stay in time with the processed one. It holds no pictures, so that an
    instance whose window never opens costs nothing for them: the editor acquires them.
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

    /** Processes a host block. A block longer than prepared is processed in parts of the prepared
        size, exactly as if the host had sent those parts; non-finite input samples count as 0. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** Passes the input through, as late as the processed signal would be, when the host bypasses
        the plug-in; non-finite input samples count as 0. Bound controllers still set their
        parameters, and learning still captures a controller. The engine sleeps meanwhile, and
        wakes without its old tails once the host processes again. */
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    /** Clears all of the engine's signal state (tails, delays, feedback, LFO phases and the console's
        filter memory) and the output level, so that after a host's reset, restart or re-activation
        nothing of the last playback sounds or glows; releaseResources() does the same. Real-time
        safe: it may run on the audio thread. */
    void reset() override;

    /** The reverb's decay (or the waves resonator's ring, when that is longer) plus the pre-delay;
        infinite while the waves feedback makes the resonator ring on by itself. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** One program, which has no name and loads nothing: the factory presets live in the window's
        taskbar and in the hosts' preset menus. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    /** Program 0 changes nothing. An LV2 host applying one of the bundle's factory presets asks for
        program n (1 for the bank's first preset): factory preset n is loaded as the taskbar loads it,
        which keeps the MIDI bindings and makes it the current preset. */
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    /** Stores the parameter values, the current preset, the A/B slots and the MIDI mappings as JUCE's
        binary XML blob.
        Safe on any thread: it serialises a copy of the state tree, after telling the listeners of
        the values bound controllers have set, so that the copy holds them too. */
    void getStateInformation(juce::MemoryBlock& destData) override;

    /** Stores the parameter values and the current preset as a host's preset file holds them (a
        VST3 host's .vstpreset): restoring it with setStateInformation() sets them and leaves the
        instance's MIDI bindings, A/B slots and window size as they are. */
    void getStateAsHostPreset(juce::MemoryBlock& destData);

    /** Restores a blob written by getStateInformation(). A project saved before the A/B compare
        existed gets both slots as its sound. A blob that is not accepted leaves the
        parameters as they are; the MIDI mappings are reloaded from the state tree in every case. */
    void setStateInformation(const void* data, int sizeInBytes) override;

    /** True when setStateInformation() would take the parameter values from this blob. */
    bool wouldAcceptState(const void* data, int sizeInBytes) const;

    /** Why setStateInformation() would refuse this blob, in one line; empty when it would take it. */
    juce::String findStateRefusal(const void* data, int sizeInBytes) const;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    /** Copies the current values of the 16 effect parameters into the engine's settings. Every block
        begins with it too, so a copy written late by a racing thread lasts one block at most. */
    void updateParameters() noexcept;

    /** True while the engine sleeps: on silence, with the "on" switch off, or bypassed by the host.
        For the thread that processes the blocks. */
    bool isEngineAsleep() const noexcept { return engine.isAsleep(); }

    /** The engine's current settings, as last copied from the parameters. */
    const OndrelUnderwaterEffect::Settings& getEngineSettings() const noexcept { return engine.settings; }

    /** Peak output level of the recent blocks, 0..1, for the editor's glow. It falls by a factor of
        0.85 every 512 samples at 48 kHz, whatever the host's block size. */
    float getOutputLevel() const noexcept { return outputLevel.load(std::memory_order_relaxed); }

    /** The controller bindings and the learn state machine, for the editor's learn overlay. */
    MidiLearnManager& getMidiLearnManager() noexcept { return midiLearnManager; }

    /** The presets: the current one and the folder the dialogs open in outlive every window. */
    PresetManager& getPresetManager() noexcept { return presetManager; }
    EditHistory& getEditHistory() noexcept { return editHistory; }
    AbCompare& getAbCompare() noexcept { return abCompare; }

    juce::AudioProcessorValueTreeState apvts;

private:
    /** The parameter objects, looked up once so that the audio thread needs no string look-ups. The
        engine reads their own values rather than the tree's copies, which follow only once the
        parameters' listeners are told: so a parameter set on the audio thread without telling them,
        as a bound MIDI controller is, sounds at once. */
    struct Parameters
    {
        explicit Parameters(juce::AudioProcessorValueTreeState& tree);

        const juce::AudioParameterBool* on;
        const juce::AudioParameterFloat *input, *mix, *output, *wavesRate, *wavesDepth, *wavesFeedback,
            *wavesSpread, *depth, *resonance, *lfoRate, *lfoDepth, *preDelay, *damp, *tone, *wet;
        const juce::AudioParameterChoice *wavesMode, *slope, *lfoShape, *spaceMode;
    };

    /** The settings of the block frame around the engine, guarded like the engine's own. */
    struct FrameSettings
    {
        RelaxedAtomic<float> inputDb{0.0f}, outputDb{0.0f}, mixPercent{100.0f}, on{1.0f};
    };

    /** The value, or `previous` when it is not finite. */
    static float finiteOr(float value, float previous) noexcept
    {
        return std::isfinite(value) ? value : previous;
    }
    /** A choice's index, or `previous` when it lies outside the choice's items (where a NaN set by a
        host lands). */
    static int indexOr(const juce::AudioParameterChoice& choice, int previous) noexcept
    {
        const auto index = choice.getIndex();
        return juce::isPositiveAndBelow(index, choice.choices.size()) ? index : previous;
    }
    void keepWhatBelongsToTheInstance(juce::ValueTree& preset) const;
    void takeHostBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    void prepareIfTheHostDidNot(int numSamples);
    /** Reads the parameters and sets the gains' glides and the switch's ramp heading for them. */
    void followFrame() noexcept;
    void restFrame(int numSamples) noexcept;
    void processPart(juce::AudioBuffer<float>& part);
    bool isSwitchedOff() const noexcept;
    void copyBlock(juce::AudioBuffer<float>& copy, const juce::AudioBuffer<float>& source);
    bool glideFrameGains(int numSamples);
    void applyInputGain(juce::AudioBuffer<float>& copy, bool gliding);
    void mixAndCrossfade(juce::AudioBuffer<float>& buffer, bool gliding);
    void mixGliding(juce::AudioBuffer<float>& buffer, int numChannels);
    void publishOutputLevel(const juce::AudioBuffer<float>& buffer);

    const Parameters params{apvts};
    OndrelUnderwaterEffect engine;
    FrameSettings frame;

    int preparedBlockSize = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> onSmoother;
    // Input gain, output gain and mix glide to each new value rather than step at the block start.
    SettingGlide inputGain, outputGain, mixGlide;
    // The input gain of each sample of a part through which a gain glides: the wet copy and the dry
    // share it.
    std::vector<float> inputGains;
    std::atomic<float> outputLevel{0.0f};
    // The natural logarithm of the output level's fall over one sample at the prepared rate.
    float outputLevelLogFallPerSample = 0.0f;

    // Preallocated in prepareToPlay so that the audio thread never allocates for them.
    juce::AudioBuffer<float> dryCopy, wetCopy;
    // Holds the untouched input back by the engine's latency.
    FixedDelay dryDelay;

    // Held by whoever edits the state tree outside JUCE's own parameter updates, around an A/B switch,
    // copy, undo or redo with the parameters it sets, and while a copy of the state is saved, so that
    // a host saving from another thread sees no half-made edit.
    juce::CriticalSection stateLock;
    MidiLearnManager midiLearnManager{apvts, stateLock};
    PluginState pluginState{apvts, stateLock};
    PresetManager presetManager{pluginState};
    AbCompare abCompare{pluginState, presetManager};
    EditHistory editHistory{pluginState, presetManager, abCompare};
    // The pictures every window of the process shares; holding it decodes none.
    juce::SharedResourcePointer<SharedImageSet> sharedImages;

    // Tells the host when a preset load or a MIDI binding changed what it must save.
    NonParameterStateWatcher stateWatcher{
        apvts.state, [this] { updateHostDisplay(ChangeDetails().withNonParameterStateChanged(true)); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TLOndrelUnderwaterEffectAudioProcessor)
};
