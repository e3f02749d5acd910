// ondrel_peer_bench: the real-time factor of peer plug-ins, hosted as LV2 through JUCE, on the input
// and the stereo formats ondrel_bench measures the plug-in with. Prints one line per measurement,
// "name<TAB>rate/channels/block<TAB>factor", for ondrel_bench --peers; problems go to stderr. First
// it times our own LV2 build against them in the same host, in lines "head-to-head<TAB>name<TAB>factor".
// usage: ondrel_peer_bench FOLDER_WITH_OUR_LV2_BUNDLE

#include "BenchSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <memory>
#include <vector>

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

/** The plug-in at `uri`, stereo in and out, prepared with its default settings; null when it cannot
    be loaded. */
std::unique_ptr<juce::AudioPluginInstance> load(juce::AudioPluginFormatManager& formats,
                                                juce::AudioPluginFormat& lv2, const Peer& peer, double rate,
                                                int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    lv2.findAllTypesForFile(descriptions, peer.uri);
    if (descriptions.isEmpty())
    {
        std::cerr << peer.name << ": not installed (" << peer.uri << ")\n";
        return nullptr;
    }

    juce::String error;
    auto instance = formats.createPluginInstance(*descriptions[0], rate, blockSize, error);
    if (instance == nullptr)
    {
        std::cerr << peer.name << ": cannot load: " << error << "\n";
        return nullptr;
    }

    const auto stereo = juce::AudioChannelSet::stereo();
    instance->setBusesLayout({{stereo}, {stereo}});
    if (instance->getTotalNumInputChannels() != kChannels ||
        instance->getTotalNumOutputChannels() != kChannels)
    {
        std::cerr << peer.name << ": not a stereo-in, stereo-out plug-in\n";
        return nullptr;
    }

    instance->setRateAndBufferSizeDetails(rate, blockSize);
    instance->prepareToPlay(rate, blockSize);
    return instance;
}

bench::TimedRuns::Process processOf(juce::AudioPluginInstance& instance)
{
    return [&instance, midi = juce::MidiBuffer()](juce::AudioBuffer<float>& block) mutable
    { instance.processBlock(block, midi); };
}

/** The peer's real-time factor with its default settings, or 0 when it cannot be measured. */
double measure(juce::AudioPluginFormatManager& formats, juce::AudioPluginFormat& lv2, const Peer& peer,
               double rate, int blockSize)
{
    const auto instance = load(formats, lv2, peer, rate, blockSize);
    if (instance == nullptr)
        return 0.0;
    const double factor = bench::realTimeFactor(kChannels, rate, blockSize, processOf(*instance));
    instance->releaseResources();
    return factor;
}

/** Our plug-in's LV2 build and the peers in one host, at 48 kHz stereo in blocks of 512, timed in
    interleaved rounds so that none gains from its place in the run. Prints "head-to-head" lines. */
void measureHeadToHead(juce::AudioPluginFormatManager& formats, juce::AudioPluginFormat& lv2)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const Peer ours{"Ondrel Zivirovudo Effects", ONDREL_LV2_URI};

    std::vector<Peer> names;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<bench::TimedRuns> contenders;
    for (const auto& peer : {ours, kPeers[0], kPeers[1]})
        if (auto instance = load(formats, lv2, peer, kRate, kBlock))
        {
            contenders.emplace_back(kChannels, kRate, kBlock, processOf(*instance));
            instances.push_back(std::move(instance));
            names.push_back(peer);
        }

    const auto factors = bench::interleavedRealTimeFactors(contenders);
    for (std::size_t k = 0; k < factors.size(); ++k)
        std::cout << "head-to-head\t" << names[k].name << "\t" << factors[k] << std::endl;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ondrel_peer_bench FOLDER_WITH_OUR_LV2_BUNDLE\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    auto* lv2 = findLv2(formats);
    if (lv2 == nullptr)
    {
        std::cerr << "this build has no LV2 hosting\n";
        return 1;
    }
    // JUCE's LV2 hosting ignores LV2_PATH and searches ~/.lv2 and the system folders: our build's
    // bundle has to be added explicitly (and run-bench.sh hides ~/.lv2, where an older copy may be).
    lv2->searchPathsForPlugins(juce::FileSearchPath(juce::String(argv[1])), true, false);

    measureHeadToHead(formats, *lv2);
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
