// ondrel_bench: the real-time factor of the whole plug-in over sample rates, channel counts and
// block sizes, for the default settings and for the most expensive ones, on the vector path the
// processor picks; then, for every path it can run, the cost of each stage and the whole plug-in's
// factor; and, given the results of ondrel_peer_bench, the same input through peer plug-ins as ratios.
//
// usage: ondrel_bench [--peers PEER_RESULTS.tsv] | --stages

#include "BenchSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "StageCosts.h"
#include "VectorPath.h"

#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

namespace
{
struct Scenario
{
    const char* name;
    std::vector<std::pair<juce::String, float>> parameters;
};

const Scenario kDefault{"default", {}};
const Scenario kWorstCase{"worst case",
                          {{slopeID, 2.0f}, // "48 dB/oct"
                           {wavesFeedbackID, 100.0f},
                           {wavesSpreadID, 100.0f},
                           {preDelayID, 250.0f},
                           {spaceModeID, 5.0f}}}; // "Extra Long"

constexpr double kTargetDefault = 160.0;
constexpr double kTargetWorstCase = 110.0;
constexpr double kTargetAvx2Default = 150.0;

void apply(TLOndrelUnderwaterEffectAudioProcessor& processor, const Scenario& scenario)
{
    for (const auto& [id, value] : scenario.parameters)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }
}

double processorRealTimeFactor(double rate, int numChannels, int blockSize, const Scenario& scenario)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout({{layout}, {layout}});
    apply(processor, scenario);
    processor.setRateAndBufferSizeDetails(rate, blockSize);
    processor.prepareToPlay(rate, blockSize);

    juce::MidiBuffer midi;
    return bench::realTimeFactor(numChannels, rate, blockSize,
                                 [&](juce::AudioBuffer<float>& block)
                                 { processor.processBlock(block, midi); });
}

/** Peer results: name -> format key -> real-time factor. */
using PeerResults = std::map<std::string, std::map<std::string, double>>;

PeerResults readPeers(const std::string& path)
{
    PeerResults peers;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        std::string name, key;
        double factor = 0.0;
        if (std::getline(fields, name, '\t') && std::getline(fields, key, '\t') && fields >> factor)
            peers[name][key] = factor;
    }
    return peers;
}

std::string fixed(double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

/** Real-time factors of the whole plug-in per "rate/channels/block", for each scenario. */
struct Measurements
{
    std::map<std::string, double> defaults, worstCase;
};

Measurements printRealTimeTable(const PeerResults& peers)
{
    Measurements measured;
    auto& defaults = measured.defaults;
    auto& worst = measured.worstCase;
    std::cout << "Real-time factor of the whole plug-in (seconds of audio per CPU second, one core)\n";
    if (!peers.empty())
        std::cout << "with peers on the same input; \"ours is\": our default factor over the peer's\n";
    std::cout << std::left << std::setw(9) << "rate" << std::setw(8) << "layout" << std::setw(7) << "block"
              << std::right << std::setw(10) << "default" << std::setw(12) << "worst case";
    for (const auto& peer : peers)
        std::cout << std::setw(18) << peer.first << std::setw(10) << "ours is";
    std::cout << "\n";

    for (const double rate : bench::kSampleRates)
        for (const int channels : {2, 1})
            for (const int block : bench::kBlockSizes)
            {
                const auto key = bench::formatKey(rate, channels, block);
                defaults[key] = processorRealTimeFactor(rate, channels, block, kDefault);
                worst[key] = processorRealTimeFactor(rate, channels, block, kWorstCase);

                std::cout << std::left << std::setw(9) << fixed(rate / 1000.0, 1) + "k" << std::setw(8)
                          << (channels == 2 ? "stereo" : "mono") << std::setw(7) << block << std::right
                          << std::setw(10) << fixed(defaults[key], 1) << std::setw(12)
                          << fixed(worst[key], 1);
                for (const auto& peer : peers)
                {
                    const auto found = peer.second.find(key);
                    if (found == peer.second.end())
                        std::cout << std::setw(18) << "-" << std::setw(10) << "-";
                    else
                        std::cout << std::setw(18) << fixed(found->second, 1) << std::setw(9)
                                  << fixed(defaults[key] / found->second, 2) << "x";
                }
                std::cout << std::endl;
            }
    return measured;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void printTargets(const Measurements& measured, const PeerResults& peers)
{
    const auto& defaults = measured.defaults;
    const auto& worst = measured.worstCase;
    const auto key = bench::formatKey(48000.0, 2, 512);
    std::cout << "\nTargets at 48 kHz stereo, block 512, on the " << VectorPath::name(VectorPath::active())
              << " path:\n"
              << "  default    " << fixed(defaults.at(key), 1) << "x real time (target " << kTargetDefault
              << "x): " << verdict(defaults.at(key) >= kTargetDefault) << "\n"
              << "  worst case " << fixed(worst.at(key), 1) << "x real time (target " << kTargetWorstCase
              << "x): " << verdict(worst.at(key) >= kTargetWorstCase) << "\n";
    for (const auto& peer : peers)
        if (const auto found = peer.second.find(key); found != peer.second.end())
            std::cout << "  " << peer.first << " " << fixed(found->second, 1) << "x real time: ours is "
                      << fixed(defaults.at(key) / found->second, 2) << " times as fast"
                      << "\n";
    std::cout << std::endl;
}
/** The stage costs and the whole plug-in's factors on each vector path the processor can run. */
void printPerPath()
{
    struct PathFactors
    {
        VectorPath::Kind path;
        double defaults, worstCase;
    };
    std::vector<PathFactors> factors;
    const auto chosen = VectorPath::active();
    for (const auto path : VectorPath::supportedPaths())
    {
        VectorPath::force(path);
        std::cout << "Vector path " << VectorPath::name(path) << "\n";
        bench::printStageCosts();
        factors.push_back({path, processorRealTimeFactor(48000.0, 2, 512, kDefault),
                           processorRealTimeFactor(48000.0, 2, 512, kWorstCase)});
        std::cout << std::endl;
    }
    VectorPath::force(chosen);

    std::cout << "Whole plug-in per vector path, 48 kHz stereo, block 512 (real-time factor)\n"
              << std::left << std::setw(10) << "path" << std::right << std::setw(10) << "default"
              << std::setw(12) << "worst case"
              << "\n";
    for (const auto& f : factors)
    {
        std::cout << std::left << std::setw(10) << VectorPath::name(f.path) << std::right << std::setw(10)
                  << fixed(f.defaults, 1) << std::setw(12) << fixed(f.worstCase, 1);
        if (f.path == VectorPath::Kind::avx2)
            std::cout << "   AVX2 alone at defaults (target " << kTargetAvx2Default
                      << "x): " << verdict(f.defaults >= kTargetAvx2Default);
        std::cout << "\n";
    }
    std::cout << "The processor picks " << VectorPath::name(VectorPath::best()) << ".\n" << std::endl;
}
} // namespace

int main(int argc, char* argv[])
{
    PeerResults peers;
    if (argc == 2 && std::string(argv[1]) == "--stages")
    {
        printPerPath();
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--peers")
        peers = readPeers(argv[2]);
    else if (argc != 1)
    {
        std::cerr << "usage: ondrel_bench [--peers PEER_RESULTS.tsv] | --stages\n";
        return 2;
    }

    printTargets(printRealTimeTable(peers), peers);
    printPerPath();
    return 0;
}
