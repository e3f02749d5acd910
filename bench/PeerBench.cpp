// ondrel_peer_bench: the real-time factor of peer plug-ins, hosted as LV2 through JUCE, on the input
// and the stereo formats ondrel_bench measures the plug-in with. Prints one line per measurement,
// "name<TAB>rate/channels/block<TAB>factor", for ondrel_bench --peers; problems go to stderr.

#include "BenchSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
struct Peer
{
    const char* name;
    const char* uri;
};

constexpr Peer kPeers[] = {{"Dragonfly Hall", "https://github.com/michaelwillis/dragonfly-reverb"},
                           {"Calf Filter", "http://calf.sourceforge.net/plugins/Filter"}};

constexpr int kChannels = 2;

juce::AudioPluginFormat* findLv2(juce::AudioPluginFormatManager& formats)
{
    for (auto* format : formats.getFormats())
        if (format->getName() == "LV2")
            return format;
    return nullptr;
}

/** The peer's real-time factor with its default settings, or 0 when it cannot be measured. */
double measure(juce::AudioPluginFormatManager& formats, juce::AudioPluginFormat& lv2, const Peer& peer,
               double rate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    lv2.findAllTypesForFile(descriptions, peer.uri);
    if (descriptions.isEmpty())
    {
        std::cerr << peer.name << ": not installed (" << peer.uri << ")\n";
        return 0.0;
    }

    juce::String error;
    auto instance = formats.createPluginInstance(*descriptions[0], rate, blockSize, error);
    if (instance == nullptr)
    {
        std::cerr << peer.name << ": cannot load: " << error << "\n";
        return 0.0;
    }

    const auto stereo = juce::AudioChannelSet::stereo();
    instance->setBusesLayout({{stereo}, {stereo}});
    if (instance->getTotalNumInputChannels() != kChannels ||
        instance->getTotalNumOutputChannels() != kChannels)
    {
        std::cerr << peer.name << ": not a stereo-in, stereo-out plug-in\n";
        return 0.0;
    }

    instance->setRateAndBufferSizeDetails(rate, blockSize);
    instance->prepareToPlay(rate, blockSize);
    juce::MidiBuffer midi;
    const double factor =
        bench::realTimeFactor(kChannels, rate, blockSize,
                              [&](juce::AudioBuffer<float>& block) { instance->processBlock(block, midi); });
    instance->releaseResources();
    return factor;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    auto* lv2 = findLv2(formats);
    if (lv2 == nullptr)
    {
        std::cerr << "this build has no LV2 hosting\n";
        return 1;
    }

    for (const auto& peer : kPeers)
        for (const double rate : bench::kSampleRates)
            for (const int blockSize : bench::kBlockSizes)
            {
                const double factor = measure(formats, *lv2, peer, rate, blockSize);
                if (factor <= 0.0)
                    break;
                std::cout << peer.name << "\t" << bench::formatKey(rate, kChannels, blockSize) << "\t"
                          << factor << std::endl;
            }
    return 0;
}
