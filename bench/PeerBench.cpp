// ondrel_peer_bench: the real-time factor of peer plug-ins, hosted as LV2 through JUCE, on the input
// and the stereo formats ondrel_bench measures the plug-in with. Prints one line per measurement,
// "name<TAB>rate/channels/block<TAB>factor", for ondrel_bench --peers; problems go to stderr. First
// it times how long our own LV2 build and Dragonfly Hall take to be ready, each in fresh processes of
// this program (the --instantiate form), in lines "instantiation first<TAB>name<TAB>ms" and
// "instantiation later<TAB>name<TAB>ms" with the medians of the rounds; then their speed in the same
// host, in lines "head-to-head<TAB>name<TAB>factor" on noise and "on silence<TAB>name<TAB>factor" on
// silence after their tails have died away.
// usage: ondrel_peer_bench FOLDER_WITH_OUR_LV2_BUNDLE [--instantiate PEER_NAME]

#include "BenchSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace
{
struct Peer
{
    const char* name;
    const char* uri;
};

constexpr Peer kPeers[] = {{bench::kDragonflyName, "https://github.com/michaelwillis/dragonfly-reverb"},
                           {"Calf Filter", "http://calf.sourceforge.net/plugins/Filter"}};

constexpr int kChannels = 2;
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kLaterInstances = 10;
constexpr int kInstantiationRounds = 9;
constexpr const char* kInstantiateOption = "--instantiate";

juce::AudioPluginFormat* findLv2(juce::AudioPluginFormatManager& formats)
{
    for (auto* format : formats.getFormats())
        if (format->getName() == "LV2")
            return format;
    return nullptr;
}

/** The description of the plug-in at `uri`; null when it is not installed. */
std::unique_ptr<juce::PluginDescription> describe(juce::AudioPluginFormat& lv2, const Peer& peer)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    lv2.findAllTypesForFile(descriptions, peer.uri);
    if (descriptions.isEmpty())
    {
        std::cerr << peer.name << ": not installed (" << peer.uri << ")\n";
        return nullptr;
    }
    return std::unique_ptr<juce::PluginDescription>(descriptions.removeAndReturn(0));
}

/** An instance of the described plug-in, stereo in and out, prepared with its default settings;
    null when it cannot be made. */
std::unique_ptr<juce::AudioPluginInstance> instantiate(juce::AudioPluginFormatManager& formats,
                                                       const juce::PluginDescription& description,
                                                       const Peer& peer, double rate, int blockSize)
{
    juce::String error;
    auto instance = formats.createPluginInstance(description, rate, blockSize, error);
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

/** The plug-in at `uri`, stereo in and out, prepared with its default settings; null when it cannot
    be loaded. */
std::unique_ptr<juce::AudioPluginInstance> load(juce::AudioPluginFormatManager& formats,
                                                juce::AudioPluginFormat& lv2, const Peer& peer, double rate,
                                                int blockSize)
{
    const auto description = describe(lv2, peer);
    return description == nullptr ? nullptr : instantiate(formats, *description, peer, rate, blockSize);
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/** How long an instance takes to be ready to play (made, laid out and prepared), the first one in the
    process and, on average, each of the later ones, which the first outlives. Prints "instantiation
    first" and "instantiation later" lines. Runs in a process of its own that has loaded no plug-in
    before, so that the first instance pays what a host's first instance of it pays and no other's. */
void measureInstantiation(juce::AudioPluginFormatManager& formats, juce::AudioPluginFormat& lv2,
                          const Peer& peer)
{
    const auto description = describe(lv2, peer);
    if (description == nullptr)
        return;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    auto start = std::chrono::steady_clock::now();
    instances.push_back(instantiate(formats, *description, peer, kRate, kBlock));
    const double first = millisecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLaterInstances; ++i)
        instances.push_back(instantiate(formats, *description, peer, kRate, kBlock));
    const double later = millisecondsSince(start) / kLaterInstances;
    if (instances.front() == nullptr)
        return;
    std::cout << bench::kFirstInstanceTag << "\t" << peer.name << "\t" << first << "\n"
              << bench::kLaterInstanceTag << "\t" << peer.name << "\t" << later << std::endl;
}

/** The median of the values. */
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

/** Runs this program's instantiation measurement of each peer in fresh processes, in rounds whose
    order alternates, and prints the median "instantiation first" and "instantiation later" lines:
    one process's figure moves by a millisecond with what else the machine does. */
void measureInstantiationInFreshProcesses(const juce::String& program, const juce::String& bundleFolder,
                                          const std::vector<Peer>& peers)
{
    std::map<std::string, std::map<std::string, std::vector<double>>> figures; // kind -> name -> ms
    for (int round = 0; round < kInstantiationRounds; ++round)
        for (std::size_t k = 0; k < peers.size(); ++k)
        {
            const auto& peer = peers[round % 2 == 0 ? k : peers.size() - 1 - k];
            juce::ChildProcess child;
            if (!child.start(juce::StringArray{program, bundleFolder, kInstantiateOption, peer.name},
                             juce::ChildProcess::wantStdOut))
                return;
            const auto lines = juce::StringArray::fromLines(child.readAllProcessOutput());
            for (const auto& line : lines)
            {
                const auto fields = juce::StringArray::fromTokens(line, "\t", {});
                if (fields.size() == 3)
                    figures[fields[0].toStdString()][fields[1].toStdString()].push_back(
                        fields[2].getDoubleValue());
            }
        }
    for (const auto& [kind, byName] : figures)
        for (const auto& [name, values] : byName)
            std::cout << kind << "\t" << name << "\t" << median(values) << "\n";
    std::cout << std::flush;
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
    interleaved rounds so that none gains from its place in the run. On noise it prints
    "head-to-head" lines. On silence, as on a silent track, each first hears a second of noise, then
    silence until its tail has died away, and only then is it timed; it prints "on silence" lines. */
void measureInTurn(juce::AudioPluginFormatManager& formats, juce::AudioPluginFormat& lv2,
                   const std::vector<Peer>& contestants, bool onSilence)
{
    std::vector<Peer> names;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<bench::TimedRuns> contenders;
    for (const auto& peer : contestants)
        if (auto instance = load(formats, lv2, peer, kRate, kBlock))
        {
            if (onSilence)
            {
                contenders.push_back(
                    bench::silenceAfterNoise(kChannels, kRate, kBlock, processOf(*instance)));
            }
            else
            {
                contenders.emplace_back(kChannels, kRate, kBlock, processOf(*instance));
            }
            instances.push_back(std::move(instance));
            names.push_back(peer);
        }

    const auto factors = bench::interleavedRealTimeFactors(contenders);
    for (std::size_t k = 0; k < factors.size(); ++k)
        std::cout << (onSilence ? bench::kOnSilenceTag : bench::kHeadToHeadTag) << "\t" << names[k].name
                  << "\t" << factors[k] << std::endl;
}
} // namespace

int main(int argc, char* argv[])
{
    const bool instantiateOnly = argc == 4 && juce::String(argv[2]) == kInstantiateOption;
    if (argc != 2 && !instantiateOnly)
    {
        std::cerr << "usage: ondrel_peer_bench FOLDER_WITH_OUR_LV2_BUNDLE [" << kInstantiateOption
                  << " PEER_NAME]\n";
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

    const Peer ours{bench::kOurName, ONDREL_LV2_URI};
    const std::vector<Peer> timedToInstantiate{ours, kPeers[0]};
    if (instantiateOnly)
    {
        for (const auto& peer : timedToInstantiate)
            if (juce::String(argv[3]) == peer.name)
                measureInstantiation(formats, *lv2, peer);
        return 0;
    }
    measureInstantiationInFreshProcesses(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(), argv[1],
        timedToInstantiate);

    const std::vector<Peer> contestants{ours, kPeers[0], kPeers[1]};
    for (const bool onSilence : {false, true})
        measureInTurn(formats, *lv2, contestants, onSilence);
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
