/*
 * Loads a plug-in through a JUCE format and tests it from the host's side, covering identity,
 * parameters, layouts, presets, saved state and rendered sound. The two static functions hand back
 * an instance, or null with a reason in the error string; the check object then works on that
 * instance by reference. Settings, presets and restored state change the shared instance, so
 * whatever is applied before a render decides what the render sounds like. Parameter defaults
 * therefore have to be checked while the instance is still fresh. Failed checks add a line to one
 * list and later checks still run.
 */
#include "HostedPluginCheck.h"

#include <iostream>

namespace
{
// One row of the table below. The ValueTexts mode decides which of the two texts is compared, and
// also whether the row is matched by position or by name.
struct ExpectedParameter
{
    const char* name;
    const char* defaultText; // as the plug-in formats it
    const char* plainText;   // as a host shows a bare value, for formats that carry no value texts
};

// What every host must show for a fresh instance, in the plug-in's order.
const ExpectedParameter kExpectedParameters[] = {
    {"On", "On", "On"},
    {"Input", "0 dB", "0"},
    {"Mix", "100.0 %", "100"},
    {"Output", "0 dB", "0"},
    {"Waves Mode", "Medium", "Medium"},
    {"Waves Rate", "0.40 Hz", "0.4"},
    {"Waves Depth", "50.0 %", "50"},
    {"Waves Feedback", "0 %", "0"},
    {"Waves Spread", "50.0 %", "50"},
    {"Depth", "80.0 %", "80"},
    {"Resonance", "30.0 %", "30"},
    {"Slope", "24 dB/oct", "24 dB/oct"},
    {"LFO Shape", "Sine", "Sine"},
    {"LFO Rate", "0.25 Hz", "0.25"},
    {"LFO Depth", "50.0 %", "50"},
    {"Reverb Mode", "Medium", "Medium"},
    {"Pre-Delay", "0 ms", "0"},
    {"Damp", "50.0 %", "50"},
    {"Tone", "40.0 %", "40"},
    {"Wet", "35.0 %", "35"},
};

/** True when a host's text shows the same value as the plug-in's text, with or without the unit. */
bool showsSameValue(const juce::String& shown, const juce::String& pluginText)
{
    // A shown text made only of digits, minus signs and points is compared as a number, because
    // getFloatValue reads the leading number and ignores the unit: "0.4" matches "0.40 Hz".
    // Anything else, such as "Medium", has to match exactly.
    return shown == pluginText ||
           (shown.containsOnly("-0123456789.") && shown.getFloatValue() == pluginText.getFloatValue());
}

std::unique_ptr<juce::AudioFormatReader> openWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the true makes the format delete it when the
    // data is not a readable WAV. The result is then null, which renderAndCompare tests for.
    return std::unique_ptr<juce::AudioFormatReader>(
        wav.createReaderFor(file.createInputStream().release(), true));
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance>
HostedPluginCheck::createTimed(juce::AudioPluginFormatManager& formats,
                               const juce::PluginDescription& description, double sampleRate, int blockSize,
                               juce::String& error)
{
    // What a host waits for per instance, printed for the record: the first instance also loads the
    // module, a second one shows what every further instance in a session costs.
    const auto timed = [&]
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto instance = formats.createPluginInstance(description, sampleRate, blockSize, error);
        return std::make_pair(std::move(instance), juce::Time::getMillisecondCounterHiRes() - start);
    };
    auto [first, firstMs] = timed();
    if (first == nullptr)
        return {};
    // The second instance is a temporary destroyed at the end of this statement, while the first
    // is still held. Only its time is kept.
    const auto secondMs = timed().second;
    std::cout << description.pluginFormatName << ": instantiation took " << juce::String(firstMs, 1)
              << " ms (first, with the module), " << juce::String(secondMs, 1) << " ms (second)" << std::endl;
    // The move is needed because a structured binding is not moved implicitly on return, and a
    // unique_ptr cannot be copied.
    return std::move(first);
}

// The first registered format with the given name decides the outcome, so the manager must have
// its formats added beforehand. An unknown format and an identifier without a plug-in give
// different error texts.
std::unique_ptr<juce::AudioPluginInstance>
HostedPluginCheck::load(juce::AudioPluginFormatManager& formats, const juce::String& formatName,
                        const juce::String& identifier, double sampleRate, int blockSize, juce::String& error)
{
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;

        juce::OwnedArray<juce::PluginDescription> descriptions;
        format->findAllTypesForFile(descriptions, identifier);
        if (descriptions.isEmpty())
        {
            error = formatName + " found no plug-in at " + identifier;
            return {};
        }
        // When the file or URI describes several plug-ins, the first one is used.
        return createTimed(formats, *descriptions[0], sampleRate, blockSize, error);
    }
    error = "no plug-in format named " + formatName;
    return {};
}

// Keeps a reference only, so the plug-in has to outlive this object.
HostedPluginCheck::HostedPluginCheck(juce::AudioPluginInstance& pluginToCheck, ValueTexts texts)
    : plugin(pluginToCheck), valueTexts(texts)
{
}

void HostedPluginCheck::expect(bool condition, const juce::String& failure)
{
    if (!condition)
        failures.add(failure);
}

// Compares addresses, so an instance without a bypass parameter (null) matches nothing.
bool HostedPluginCheck::isHostBypass(const juce::AudioProcessorParameter& parameter) const
{
    // Some wrappers add a bypass parameter of their own for the host; it is not one of ours.
    return &parameter == plugin.getBypassParameter();
}

// Searches every parameter, including the host bypass and those that are not automatable; the
// first with exactly this name wins.
juce::AudioProcessorParameter* HostedPluginCheck::findParameter(const juce::String& name) const
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(100) == name)
            return parameter;
    return nullptr;
}

void HostedPluginCheck::checkIdentity()
{
    expect(plugin.getName() == "Ondrel Zivirovudo Effects", "name is \"" + plugin.getName() + "\"");
    expect(plugin.acceptsMidi(), "does not accept MIDI");
    expect(!plugin.producesMidi(), "claims to produce MIDI");
}

void HostedPluginCheck::checkParameterNamesAndDefaults()
{
    // Hosts hide parameters that are not automatable, such as the MIDI controller stand-ins a VST3
    // wrapper adds; a wrapper's own bypass is not one of ours either.
    juce::Array<juce::AudioProcessorParameter*> ours;
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable() && !isHostBypass(*parameter))
            ours.add(parameter);

    // A wrong count is recorded, but the rows are still compared, so the list also tells which
    // parameters differ.
    expect(ours.size() == (int)std::size(kExpectedParameters),
           "has " + juce::String(ours.size()) + " parameters");

    for (size_t i = 0; i < std::size(kExpectedParameters); ++i)
    {
        const auto& expected = kExpectedParameters[i];
        // By position, a row past the end of the array gives null, as juce::Array does for an
        // index out of range, and is reported as missing. By name, the order does not matter and
        // the name test below holds by itself.
        auto* parameter = valueTexts == ValueTexts::plugin ? ours[(int)i] : findParameter(expected.name);
        if (parameter == nullptr)
        {
            failures.add("parameter \"" + juce::String(expected.name) + "\" is missing");
            continue;
        }
        const auto name = parameter->getName(100);
        const auto text = parameter->getCurrentValueAsText();
        const auto* wanted = valueTexts == ValueTexts::plugin ? expected.defaultText : expected.plainText;
        expect(name == expected.name, "parameter " + juce::String(i) + " is named \"" + name + "\"");
        expect(text == wanted, name + " shows \"" + text + "\", expected \"" + wanted + "\"");
    }
}

void HostedPluginCheck::checkLayouts(MonoLayout monoLayout)
{
    using Set = juce::AudioChannelSet;
    auto layoutOf = [](const Set& input, const Set& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(input);
        layout.outputBuses.add(output);
        return layout;
    };
    if (monoLayout == MonoLayout::supported)
        expect(plugin.checkBusesLayoutSupported(layoutOf(Set::mono(), Set::mono())), "mono layout refused");
    expect(plugin.checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::stereo())), "stereo layout refused");
    expect(!plugin.checkBusesLayoutSupported(layoutOf(Set::mono(), Set::stereo())),
           "mono-to-stereo accepted");
    // This reads the layout the instance has now; the queries above only ask and change nothing.
    // Run it before renderAndCompare, which sets two channels in and out itself.
    expect(plugin.getTotalNumInputChannels() == 2 && plugin.getTotalNumOutputChannels() == 2,
           "default layout is not stereo");
}

void HostedPluginCheck::applySettings(const juce::StringPairArray& valueTextsByName)
{
    for (const auto& name : valueTextsByName.getAllKeys())
    {
        auto* parameter = findParameter(name);
        if (parameter == nullptr)
        {
            failures.add("no parameter named \"" + name + "\"");
            continue;
        }
        const auto text = valueTextsByName[name];
        // getValueForText turns the text into the normalised 0 to 1 value the setter expects.
        // Reading the text back afterwards shows whether the value arrived.
        parameter->setValueNotifyingHost(parameter->getValueForText(text));
        expect(showsSameValue(parameter->getCurrentValueAsText(), text),
               name + " shows \"" + parameter->getCurrentValueAsText() + "\" after setting \"" + text + "\"");
    }
}

void HostedPluginCheck::applyHostPreset(const juce::String& label)
{
    for (int program = 0; program < plugin.getNumPrograms(); ++program)
        if (plugin.getProgramName(program) == label)
        {
            plugin.setCurrentProgram(program);
            return;
        }
    failures.add("the host lists no preset \"" + label + "\" among " + juce::String(plugin.getNumPrograms()));
}

void HostedPluginCheck::applyVst3PresetFile(const juce::File& file)
{
    /** Hands a preset file's contents to a VST3 instance. */
    struct PresetVisitor : juce::ExtensionsVisitor
    {
        explicit PresetVisitor(const juce::MemoryBlock& contents) : data(contents) {}
        // Called back only for a VST3 instance; with other formats the flag stays false.
        void visitVST3Client(const VST3Client& client) override { applied = client.setPreset(data); }

        const juce::MemoryBlock& data;
        bool applied = false;
    };

    juce::MemoryBlock data;
    // The visitor refers to the block, so it can be built before the file is loaded and still sees
    // the loaded bytes.
    PresetVisitor visitor(data);
    if (file.loadFileAsData(data))
        plugin.getExtensions(visitor);
    // One message covers an unreadable file, an instance that is not VST3 and a preset the plug-in
    // refused.
    if (!visitor.applied)
        failures.add("the host could not apply the preset file " + file.getFullPathName());
}

float HostedPluginCheck::renderAndCompare(const juce::File& input, const juce::File& reference, int blockSize)
{
    auto in = openWav(input);
    auto expected = openWav(reference);
    if (in == nullptr || expected == nullptr || in->numChannels != 2 || expected->numChannels != 2 ||
        expected->lengthInSamples != in->lengthInSamples)
    {
        failures.add("input and reference must be stereo WAV files of the same length");
        return -1.0f;
    }

    plugin.setPlayConfigDetails(2, 2, in->sampleRate, blockSize);
    plugin.prepareToPlay(in->sampleRate, blockSize);

    // As a host that compensates latency does: the input, then silence for as long as the reported
    // latency, with the output read that much later. An LV2 reports it after its first block.
    const auto length = static_cast<int>(in->lengthInSamples);
    // The latency is known only after processing, so there is room for the longest one allowed.
    // Clearing matters: the buffer starts uninitialised, and the part after the input has to be
    // silence.
    juce::AudioBuffer<float> output(2, length + kLongestLatency);
    output.clear();
    juce::MidiBuffer midi;
    for (int position = 0; position < output.getNumSamples(); position += blockSize)
    {
        // With 1000 input samples and blocks of 512, 2024 samples are run as 512, 512, 512 and
        // 488. The second block reads the last 488 input samples and keeps 24 of silence; later
        // blocks read nothing.
        const auto numSamples = std::min(blockSize, output.getNumSamples() - position);
        // Refers to the output buffer's own memory, so the input is read into place and processed
        // there without a copy.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, position, numSamples);
        if (position < length)
            in->read(&block, 0, std::min(numSamples, length - position), position, true, true);
        plugin.processBlock(block, midi);
        // Drops events the plug-in may have written, which would otherwise be its input in the
        // next block.
        midi.clear();
    }
    plugin.releaseResources();

    const auto latency = plugin.getLatencySamples();
    // The upper limit also keeps the index i + latency below inside the output buffer. Zero counts
    // as a failure, since the plug-in is expected to report a delay.
    if (latency <= 0 || latency > kLongestLatency)
    {
        failures.add("the host sees a latency of " + juce::String(latency) + " samples");
        return -1.0f;
    }

    juce::AudioBuffer<float> wanted(2, length);
    expected->read(&wanted, 0, length, 0, true, true);
    // Output sample i + latency belongs to reference sample i: at a latency of 100, output sample
    // 100 is compared with reference sample 0.
    float largestDifference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            largestDifference = std::max(
                largestDifference, std::abs(output.getSample(ch, i + latency) - wanted.getSample(ch, i)));
    return largestDifference;
}

bool HostedPluginCheck::writeHostState(const juce::File& file)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation(hostState);
    expect(hostState.getSize() > 0, "the host's state is empty");
    return file.replaceWithData(hostState.getData(), hostState.getSize());
}

void HostedPluginCheck::restoreHostState(const juce::File& file)
{
    juce::MemoryBlock hostState;
    if (!file.loadFileAsData(hostState))
    {
        failures.add("cannot read " + file.getFullPathName());
        return;
    }
    // The call returns nothing, so whether the state took effect has to be seen from later checks
    // or a render.
    plugin.setStateInformation(hostState.getData(), (int)hostState.getSize());
}

bool HostedPluginCheck::writeSessionState(const juce::File& file)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation(hostState);

    // JUCE's VST3 hosting wraps the component and controller streams in an XML element of its own.
    const auto wrapper =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int)hostState.getSize());
    const auto* component = wrapper != nullptr ? wrapper->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock blob;
    // The null test comes first, so a state without the wrapper or without this element is never
    // decoded. The text is in JUCE's own base64 form, which carries the size in front, so a
    // standard decoder cannot replace this call.
    if (component == nullptr || !blob.fromBase64Encoding(component->getAllSubText().trim()))
    {
        failures.add("the host's state holds no component state");
        return false;
    }
    return file.replaceWithData(blob.getData(), blob.getSize());
}
