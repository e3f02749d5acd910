#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/**
    Checks a plug-in instance loaded through one of JUCE's plug-in formats the way a host sees it:
    identity, parameters, layouts, and audio that must match a reference rendered in-process.
    Failures are collected as readable lines rather than stopping at the first.
*/
class HostedPluginCheck
{
public:
    /** Loads the plug-in through the named format; `identifier` is a bundle path (VST3) or a URI (LV2). */
    static std::unique_ptr<juce::AudioPluginInstance> load(juce::AudioPluginFormatManager& formats,
                                                           const juce::String& formatName,
                                                           const juce::String& identifier, double sampleRate,
                                                           int blockSize, juce::String& error);

    /** Creates an instance as a host does, and prints how long that took. */
    static std::unique_ptr<juce::AudioPluginInstance> createTimed(juce::AudioPluginFormatManager& formats,
                                                                  const juce::PluginDescription& description,
                                                                  double sampleRate, int blockSize,
                                                                  juce::String& error);

    /** Whether a format shows the plug-in's own value texts, or bare values in the plug-in's units
        with the parameters in an order of its own. */
    enum class ValueTexts
    {
        plugin,
        plain
    };

    /** Whether a format can offer the mono layout at all (some declare fixed ports). */
    enum class MonoLayout
    {
        supported,
        notOffered
    };

    HostedPluginCheck(juce::AudioPluginInstance& plugin, ValueTexts valueTexts);

    void checkIdentity();
    void checkParameterNamesAndDefaults();
    void checkLayouts(MonoLayout monoLayout);

    /** Applies the preset the host lists under `label` (its program of that name), as a host's
        preset menu does. */
    void applyHostPreset(const juce::String& label);

    /** Applies a VST3 preset file as a VST3 host's preset browser does. */
    void applyVst3PresetFile(const juce::File& file);

    /** Sets parameters by display name from their value texts, e.g. "Slope" = "48 dB/oct". */
    void applySettings(const juce::StringPairArray& valueTextsByName);

    /** Renders `input` in blocks of `blockSize`, as a host that compensates the reported latency
        does, and compares it with `reference`; returns the largest absolute difference, or a
        negative number when nothing could be compared or the host sees no latency. */
    float renderAndCompare(const juce::File& input, const juce::File& reference, int blockSize);

    /** Writes the plug-in's own state blob as the host stores it in a session: for VST3 the
        component state inside the host's wrapper. Returns false when there is none to write. */
    bool writeSessionState(const juce::File& file);

    /** Writes all the host keeps of the plug-in in a session, in the host format's own wrapping. */
    bool writeHostState(const juce::File& file);

    /** Gives the plug-in a state writeHostState wrote, as a host reopening a session does. */
    void restoreHostState(const juce::File& file);

    const juce::StringArray& getFailures() const noexcept { return failures; }

private:
    // More than the plug-in's delay at any rate: how long the renders run on to let it out.
    static constexpr int kLongestLatency = 1024;

    juce::AudioProcessorParameter* findParameter(const juce::String& name) const;
    bool isHostBypass(const juce::AudioProcessorParameter& parameter) const;
    void expect(bool condition, const juce::String& failure);

    juce::AudioPluginInstance& plugin;
    const ValueTexts valueTexts;
    juce::StringArray failures;
};
