#include "PluginProcessor.h"

#include "ParameterIDs.h"
#include "ParameterTable.h"
#include "PluginEditor.h"
#include "StateBlob.h"
#include "StateIdentifiers.h"

#include <cmath>

namespace
{

constexpr double kOnRampSeconds = 0.012;

// The output level falls by this factor over this time: 0.85 per block of 512 samples at 48 kHz. A
// fall per block would make the glow's timing depend on the host's block size.
constexpr double kOutputLevelFall = 0.85;
constexpr double kOutputLevelFallSeconds = 512.0 / 48000.0;

float logFallPerSample(double sampleRate)
{
    return static_cast<float>(std::log(kOutputLevelFall) / (kOutputLevelFallSeconds * sampleRate));
}

template <typename ParameterType>
const ParameterType* findParameter(juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    const auto* parameter = dynamic_cast<const ParameterType*>(tree.getParameter(id));
    jassert(parameter != nullptr);
    return parameter;
}
} // namespace

TLOndrelUnderwaterEffectAudioProcessor::TLOndrelUnderwaterEffectAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, StateIds::root, ParameterTable::createLayout())
{
    for (const auto* id : kAllParamIDs)
        apvts.addParameterListener(*id, this);
    // A VST3 host asks before it prepares the plug-in (between setupProcessing and setActive): it
    // hears the latency of the usual rate, and of its own rate once prepareToPlay has looked it up.
    setLatencySamples(OndrelUnderwaterEffect::latencyAt(48000.0));
}

TLOndrelUnderwaterEffectAudioProcessor::~TLOndrelUnderwaterEffectAudioProcessor()
{
    for (const auto* id : kAllParamIDs)
        apvts.removeParameterListener(*id, this);
}

const juce::String TLOndrelUnderwaterEffectAudioProcessor::getName() const
{
    return "Ondrel Zivirovudo Effects";
}

TLOndrelUnderwaterEffectAudioProcessor::Parameters::Parameters(juce::AudioProcessorValueTreeState& tree)
    : on(findParameter<juce::AudioParameterBool>(tree, onID)),
      input(findParameter<juce::AudioParameterFloat>(tree, inputID)),
      mix(findParameter<juce::AudioParameterFloat>(tree, mixID)),
      output(findParameter<juce::AudioParameterFloat>(tree, outputID)),
      wavesRate(findParameter<juce::AudioParameterFloat>(tree, wavesRateID)),
      wavesDepth(findParameter<juce::AudioParameterFloat>(tree, wavesDepthID)),
      wavesFeedback(findParameter<juce::AudioParameterFloat>(tree, wavesFeedbackID)),
      wavesSpread(findParameter<juce::AudioParameterFloat>(tree, wavesSpreadID)),
      depth(findParameter<juce::AudioParameterFloat>(tree, depthID)),
      resonance(findParameter<juce::AudioParameterFloat>(tree, resonanceID)),
      lfoRate(findParameter<juce::AudioParameterFloat>(tree, lfoRateID)),
      lfoDepth(findParameter<juce::AudioParameterFloat>(tree, lfoDepthID)),
      preDelay(findParameter<juce::AudioParameterFloat>(tree, preDelayID)),
      damp(findParameter<juce::AudioParameterFloat>(tree, dampID)),
      tone(findParameter<juce::AudioParameterFloat>(tree, toneID)),
      wet(findParameter<juce::AudioParameterFloat>(tree, wetID)),
      wavesMode(findParameter<juce::AudioParameterChoice>(tree, wavesModeID)),
      slope(findParameter<juce::AudioParameterChoice>(tree, slopeID)),
      lfoShape(findParameter<juce::AudioParameterChoice>(tree, lfoShapeID)),
      spaceMode(findParameter<juce::AudioParameterChoice>(tree, spaceModeID))
{
}

void TLOndrelUnderwaterEffectAudioProcessor::updateParameters() noexcept
{
    // A host or a faulty automation lane may set a parameter to NaN; such a value keeps the setting
    // it would replace rather than reach the engine.
    auto& s = engine.settings;
    s.wavesMode = indexOr(*params.wavesMode, s.wavesMode);
    s.wavesRate = finiteOr(params.wavesRate->get(), s.wavesRate);
    s.wavesDepth = finiteOr(params.wavesDepth->get(), s.wavesDepth);
    s.wavesFeedback = finiteOr(params.wavesFeedback->get(), s.wavesFeedback);
    s.wavesSpread = finiteOr(params.wavesSpread->get(), s.wavesSpread);
    if (const auto depth = params.depth->get(); std::isfinite(depth))
        s.cutoffHz = ParameterTable::depthCutoffHz(depth);
    s.resonance = finiteOr(params.resonance->get(), s.resonance);
    s.slope = indexOr(*params.slope, s.slope);
    s.lfoShape = indexOr(*params.lfoShape, s.lfoShape);
    s.lfoRate = finiteOr(params.lfoRate->get(), s.lfoRate);
    s.lfoDepth = finiteOr(params.lfoDepth->get(), s.lfoDepth);
    s.spaceMode = indexOr(*params.spaceMode, s.spaceMode);
    s.preDelay = finiteOr(params.preDelay->get(), s.preDelay);
    s.damp = finiteOr(params.damp->get(), s.damp);
    s.tone = finiteOr(params.tone->get(), s.tone);
    s.wet = finiteOr(params.wet->get(), s.wet);
    frame.inputDb = finiteOr(params.input->get(), frame.inputDb);
    frame.outputDb = finiteOr(params.output->get(), frame.outputDb);
    frame.mixPercent = finiteOr(params.mix->get(), frame.mixPercent);
    // JUCE's switch keeps a NaN it is given and reads it as off; its raw value tells.
    frame.on = finiteOr(static_cast<const juce::AudioProcessorParameter&>(*params.on).getValue(), frame.on);
}

void TLOndrelUnderwaterEffectAudioProcessor::parameterChanged(const juce::String&, float)
{
    updateParameters();
}

void TLOndrelUnderwaterEffectAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    const auto numChannels = static_cast<juce::uint32>(getTotalNumOutputChannels());
    engine.prepare({sampleRate, static_cast<juce::uint32>(samplesPerBlock), numChannels});

    onSmoother.reset(static_cast<int>(std::floor(kOnRampSeconds * sampleRate)));
    for (auto* glide : {&inputGain, &outputGain, &mixGlide})
        glide->prepare(sampleRate);
    inputGains.assign(static_cast<size_t>(juce::jmax(1, samplesPerBlock)), 0.0f);
    updateParameters();
    onSmoother.setCurrentAndTargetValue(frame.on >= 0.5f ? 1.0f : 0.0f);
    preparedBlockSize = samplesPerBlock;
    outputLevelLogFallPerSample = logFallPerSample(sampleRate);

    const auto numCopyChannels = juce::jmax(getTotalNumInputChannels(), getTotalNumOutputChannels());
    dryCopy.setSize(numCopyChannels, samplesPerBlock);
    wetCopy.setSize(numCopyChannels, samplesPerBlock);

    dryDelay.prepare(juce::jmin(numCopyChannels, FixedDelay::kMaxChannels), engine.getLatencySamples());
    setLatencySamples(engine.getLatencySamples());
}

void TLOndrelUnderwaterEffectAudioProcessor::releaseResources()
{
    reset();
}

void TLOndrelUnderwaterEffectAudioProcessor::reset()
{
    engine.restart();
    dryDelay.reset();
    outputLevel.store(0.0f, std::memory_order_relaxed);
}

void TLOndrelUnderwaterEffectAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer,
                                                          juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    takeHostBlock(buffer, midi);

    const auto numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // Refers to the host's channels; up to 32 channels this allocates nothing.
        juce::AudioBuffer<float> part(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                      juce::jmin(preparedBlockSize, numSamples - start));
        processPart(part);
    }
}

void TLOndrelUnderwaterEffectAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer,
                                                                  juce::MidiBuffer& midi)
{
    takeHostBlock(buffer, midi);
    restFrame(buffer.getNumSamples());
    engine.rest(buffer.getNumSamples());
    dryDelay.process(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

bool TLOndrelUnderwaterEffectAudioProcessor::isSwitchedOff() const noexcept
{
    return !onSmoother.isSmoothing() && onSmoother.getTargetValue() <= 0.0f;
}

void TLOndrelUnderwaterEffectAudioProcessor::takeHostBlock(juce::AudioBuffer<float>& buffer,
                                                           const juce::MidiBuffer& midi)
{
    // First, so that the parameters bound controllers set are read for this very block. A host's
    // bypass silences the sound, not the controllers: they go on moving their parameters, and
    // learning goes on capturing.
    midiLearnManager.handleMidi(midi);

    const auto numSamples = buffer.getNumSamples();
    prepareIfTheHostDidNot(numSamples);

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear(ch, 0, numSamples);

    // An upstream fault must not poison the filter, resonator and hall states for good, nor the
    // held-back input, which a bypass shares with the processed path.
    for (int ch = 0; ch < juce::jmin(getTotalNumInputChannels(), buffer.getNumChannels()); ++ch)
        OndrelUnderwaterEffect::replaceNonFinite(buffer.getWritePointer(ch), numSamples);
}

void TLOndrelUnderwaterEffectAudioProcessor::prepareIfTheHostDidNot(int numSamples)
{
    // Only a host that never prepared makes the audio thread allocate; a longer block than prepared
    // is split instead, so that the tails ring on through it.
    if (preparedBlockSize < 1 && numSamples > 0)
        prepareToPlay(getSampleRate() > 0.0 ? getSampleRate() : 44100.0, numSamples);
}

void TLOndrelUnderwaterEffectAudioProcessor::followFrame() noexcept
{
    updateParameters();
    inputGain.follow(juce::Decibels::decibelsToGain(static_cast<float>(frame.inputDb), -24.0f));
    outputGain.follow(juce::Decibels::decibelsToGain(static_cast<float>(frame.outputDb), -24.0f));
    mixGlide.follow(juce::jlimit(0.0f, 1.0f, frame.mixPercent / 100.0f));
    onSmoother.setTargetValue(frame.on >= 0.5f ? 1.0f : 0.0f);
}

void TLOndrelUnderwaterEffectAudioProcessor::restFrame(int numSamples) noexcept
{
    // A bypass lets time pass for the gains and the switch as processing would, so that the blocks
    // after it find them where they would stand.
    followFrame();
    for (auto* glide : {&inputGain, &outputGain, &mixGlide})
        glide->skip(numSamples);
    onSmoother.skip(numSamples);
}

void TLOndrelUnderwaterEffectAudioProcessor::processPart(juce::AudioBuffer<float>& part)
{
    followFrame();

    const bool gliding = glideFrameGains(part.getNumSamples());
    copyBlock(wetCopy, part);
    applyInputGain(wetCopy, gliding);
    // Once the switch has faded the processed signal out, nothing of it is heard: the engine sleeps
    // until the switch turns back on.
    if (isSwitchedOff())
        engine.rest(wetCopy.getNumSamples());
    else if (wetCopy.getNumSamples() > 0 && wetCopy.getNumChannels() > 0)
        engine.process(wetCopy);

    // The untouched input meets the processed signal where the engine's latency has put it.
    copyBlock(dryCopy, part);
    dryDelay.process(dryCopy.getArrayOfWritePointers(), dryCopy.getNumChannels(), dryCopy.getNumSamples());

    mixAndCrossfade(part, gliding);
    publishOutputLevel(part);
}

void TLOndrelUnderwaterEffectAudioProcessor::copyBlock(juce::AudioBuffer<float>& copy,
                                                       const juce::AudioBuffer<float>& source)
{
    // Same shape as the host block; the storage prepared in prepareToPlay is reused.
    copy.setSize(source.getNumChannels(), source.getNumSamples(), false, false, true);
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        copy.copyFrom(ch, 0, source, ch, 0, source.getNumSamples());
}

bool TLOndrelUnderwaterEffectAudioProcessor::glideFrameGains(int numSamples)
{
    if (!inputGain.isGliding() && !outputGain.isGliding() && !mixGlide.isGliding())
        return false;
    for (int i = 0; i < numSamples; ++i)
        inputGains[static_cast<size_t>(i)] = inputGain.next();
    return true;
}

void TLOndrelUnderwaterEffectAudioProcessor::applyInputGain(juce::AudioBuffer<float>& copy, bool gliding)
{
    if (!gliding)
    {
        copy.applyGain(inputGain.getTarget());
        return;
    }
    for (int ch = 0; ch < copy.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply(copy.getWritePointer(ch), inputGains.data(),
                                              copy.getNumSamples());
}

void TLOndrelUnderwaterEffectAudioProcessor::mixAndCrossfade(juce::AudioBuffer<float>& buffer, bool gliding)
{
    const auto numChannels = juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels());
    if (gliding)
    {
        mixGliding(buffer, numChannels);
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    const auto inGain = inputGain.getTarget();
    const auto outGain = outputGain.getTarget();
    const auto mix = mixGlide.getTarget();
    const auto dryWeight = 1.0f - mix;
    const auto halfPi = juce::MathConstants<float>::halfPi;

    auto mixRange = [&](int start, int end, float processedWeight, float bypassWeight)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = buffer.getWritePointer(ch);
            const auto* wet = wetCopy.getReadPointer(ch);
            const auto* dry = dryCopy.getReadPointer(ch);
            for (int i = start; i < end; ++i)
            {
                const auto processed = ((dry[i] * inGain) * dryWeight + wet[i] * mix) * outGain;
                out[i] = processed * processedWeight + dry[i] * bypassWeight;
            }
        }
    };

    // While the on switch ramps, its weights change every sample; once it has settled they hold, and
    // one sine and cosine serve the rest of the block.
    int i = 0;
    for (; i < numSamples && onSmoother.isSmoothing(); ++i)
    {
        const auto on = onSmoother.getNextValue();
        mixRange(i, i + 1, std::sin(on * halfPi), std::cos(on * halfPi));
    }
    const auto on = onSmoother.getTargetValue();
    mixRange(i, numSamples, std::sin(on * halfPi), std::cos(on * halfPi));
}

void TLOndrelUnderwaterEffectAudioProcessor::mixGliding(juce::AudioBuffer<float>& buffer, int numChannels)
{
    // The same sum as the settled mix, with every weight taken afresh for each sample.
    const auto halfPi = juce::MathConstants<float>::halfPi;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto inGain = inputGains[static_cast<size_t>(i)];
        const auto outGain = outputGain.next();
        const auto mix = mixGlide.next();
        const auto dryWeight = 1.0f - mix;
        const auto on = onSmoother.getNextValue();
        const auto processedWeight = std::sin(on * halfPi), bypassWeight = std::cos(on * halfPi);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto dry = dryCopy.getSample(ch, i);
            const auto processed = ((dry * inGain) * dryWeight + wetCopy.getSample(ch, i) * mix) * outGain;
            buffer.setSample(ch, i, processed * processedWeight + dry * bypassWeight);
        }
    }
}

void TLOndrelUnderwaterEffectAudioProcessor::publishOutputLevel(const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    if (!buffer.hasBeenCleared())
        for (int ch = 0; ch < juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            peak = juce::jmax(peak, buffer.getMagnitude(ch, 0, buffer.getNumSamples()));

    // A level that once became NaN would stay NaN (every comparison with it fails), freezing the
    // glow; a non-finite peak counts as silence instead.
    if (!std::isfinite(peak))
        peak = 0.0f;
    const auto fall = std::exp(outputLevelLogFallPerSample * static_cast<float>(buffer.getNumSamples()));
    const auto decayed = fall * outputLevel.load(std::memory_order_relaxed);
    outputLevel.store(juce::jlimit(0.0f, 1.0f, juce::jmax(decayed, peak)), std::memory_order_relaxed);
}

double TLOndrelUnderwaterEffectAudioProcessor::getTailLengthSeconds() const
{
    // The hall rings on for seconds after the input stops; hosts that stop processing when the
    // input ends would otherwise cut that tail off in renders.
    return engine.getTailSeconds(getSampleRate());
}

bool TLOndrelUnderwaterEffectAudioProcessor::acceptsMidi() const
{
    return true;
}

bool TLOndrelUnderwaterEffectAudioProcessor::producesMidi() const
{
    return false;
}

bool TLOndrelUnderwaterEffectAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* TLOndrelUnderwaterEffectAudioProcessor::createEditor()
{
    return new TLOndrelUnderwaterEffectAudioProcessorEditor(*this, pluginState, presetManager, editHistory,
                                                            abCompare, midiLearnManager, outputLevel,
                                                            *sharedImages);
}

bool TLOndrelUnderwaterEffectAudioProcessor::hasEditor() const
{
    return true;
}

int TLOndrelUnderwaterEffectAudioProcessor::getNumPrograms()
{
    return 1;
}

int TLOndrelUnderwaterEffectAudioProcessor::getCurrentProgram()
{
    return 0;
}

void TLOndrelUnderwaterEffectAudioProcessor::setCurrentProgram(int index)
{
    // The LV2 bundle's factory presets ask for program n to load factory preset n, as the taskbar
    // loads it; the plug-in's one program, 0, changes nothing.
    if (index <= 0)
        return;
    presetManager.loadFactoryPreset(index - 1);
    editHistory.clear(); // the host's choice, not a step of the user's in the window
}

const juce::String TLOndrelUnderwaterEffectAudioProcessor::getProgramName(int)
{
    return {};
}

void TLOndrelUnderwaterEffectAudioProcessor::changeProgramName(int, const juce::String&) {}

void TLOndrelUnderwaterEffectAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // A bounce may save before any tick has told the tree what the controllers set. Outside the lock:
    // the listeners reach into the host.
    midiLearnManager.sendWaitingValues();
    // Some hosts save from a thread of their own while the message thread edits the tree.
    const juce::ScopedLock lock(stateLock);
    auto copy = pluginState.copyWithEveryValue();
    midiLearnManager.writeMappingsTo(copy);
    if (const auto xml = copy.createXml())
        copyXmlToBinary(*xml, destData);
}

void TLOndrelUnderwaterEffectAudioProcessor::getStateAsHostPreset(juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock(stateLock);
    auto copy = pluginState.copyWithEveryValue();
    for (const auto& instanceOnly : {StateIds::midiMappings, StateIds::abCompare})
        copy.removeChild(copy.getChildWithName(instanceOnly), nullptr);
    copy.setProperty(StateIds::hostPreset, true, nullptr);
    if (const auto xml = copy.createXml())
        copyXmlToBinary(*xml, destData);
}

void TLOndrelUnderwaterEffectAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The tree skips a restored value equal to its own copy; a copy left behind by a controller would
    // keep the controller's value in place of the restored one.
    midiLearnManager.sendWaitingValues();
    const juce::ScopedLock lock(stateLock);
    if (auto restored = StateBlob::decode(data, sizeInBytes, apvts.state.getType()); restored.isValid())
    {
        if (restored.hasProperty(StateIds::hostPreset))
            keepWhatBelongsToTheInstance(restored);
        else
            abCompare.addSlotsIfMissing(restored);
        apvts.replaceState(restored);
        updateParameters();
        presetManager.storedPresetMayHaveChanged();
        // What the user did before the host's restore is not theirs to undo into it.
        editHistory.clear();
    }
    // Also after a rejected blob, so that the bindings always match the state tree.
    midiLearnManager.loadFromState();
}

void TLOndrelUnderwaterEffectAudioProcessor::keepWhatBelongsToTheInstance(juce::ValueTree& preset) const
{
    // The bindings, the A/B slots and the window's size belong to the instance rather than to a
    // sound: a host's preset loads into the playing slot and leaves them as they are.
    preset.removeProperty(StateIds::hostPreset, nullptr);
    for (const auto& instanceOnly : {StateIds::abCompare, StateIds::midiMappings})
    {
        preset.removeChild(preset.getChildWithName(instanceOnly), nullptr);
        if (const auto kept = apvts.state.getChildWithName(instanceOnly); kept.isValid())
            preset.appendChild(kept.createCopy(), nullptr);
    }
    for (const auto& id : {StateIds::editorWidth, StateIds::editorHeight})
        if (apvts.state.hasProperty(id))
            preset.setProperty(id, apvts.state[id], nullptr);
}

bool TLOndrelUnderwaterEffectAudioProcessor::wouldAcceptState(const void* data, int sizeInBytes) const
{
    return findStateRefusal(data, sizeInBytes).isEmpty();
}

juce::String TLOndrelUnderwaterEffectAudioProcessor::findStateRefusal(const void* data, int sizeInBytes) const
{
    return StateBlob::findRefusal(data, sizeInBytes, apvts.state.getType());
}

bool TLOndrelUnderwaterEffectAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto outputSupported =
        output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
    return outputSupported && layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TLOndrelUnderwaterEffectAudioProcessor();
}
