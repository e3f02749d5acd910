// ondrel_bench: the real-time factor of the whole plug-in over sample rates, channel counts and
// block sizes, for the default settings and for the most expensive ones, on the vector path the
// processor picks; then, for every path it can run, the cost of each stage and the whole plug-in's
// factor; what it costs asleep on silence; and, given the results of ondrel_peer_bench, the same input
// through peer plug-ins as ratios, the peers on silence and how long instances take to be ready.
//
// usage: ondrel_bench [--peers PEER_RESULTS.tsv] | --stages | --sleep | --drift CPU_SECONDS

#include "BenchSupport.h"
#include "Scenarios.h"
#include "StageCosts.h"
#include "VectorPath.h"

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

namespace
{
using bench::kDefault;
using bench::kWorstCase;
using bench::Scenario;

constexpr double kTargetDefault = 160.0;
constexpr double kTargetWorstCase = 110.0;
constexpr double kTargetAvx2Default = 150.0;
// Dragonfly Hall must cost at least this many times our default settings, in the same host; the worst
// case may cost at most this many times the defaults.
constexpr double kTargetDragonflyRatio = 3.0;
constexpr double kTargetWorstOverDefault = 1.4;
// An instance asleep on silence may cost at most this share of one running on noise.
constexpr double kTargetAsleepShare = 0.05;
// A later instance must be ready within the first of these, the first one within the second and no
// slower than Dragonfly Hall's first.
constexpr double kTargetLaterInstanceMs = 5.0;
constexpr double kTargetFirstInstanceMs = 10.0;
constexpr int kTimedWakes = 2000;
using bench::kDragonflyName;
using bench::kOurName;

double processorRealTimeFactor(double rate, int numChannels, int blockSize, const Scenario& scenario)
{
    const auto processor = bench::preparedPlugIn(scenario, rate, numChannels, blockSize);
    juce::MidiBuffer midi;
    return bench::realTimeFactor(numChannels, rate, blockSize,
                                 [&](juce::AudioBuffer<float>& block)
                                 { processor->processBlock(block, midi); });
}

/** Peer results: name -> format key -> real-time factor; the head-to-head lines file under the name
    bench::kHeadToHeadTag, with the plug-in's name in place of the format key. */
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
    const double worstOverDefault = defaults.at(key) / worst.at(key);
    std::cout << "  worst case costs " << fixed(worstOverDefault, 2) << " times the defaults (target at most "
              << kTargetWorstOverDefault << "): " << verdict(worstOverDefault <= kTargetWorstOverDefault)
              << "\n"
              << std::endl;
}

/** Our LV2 build against the peers in one host, timed in turn: the fairest ratio. */
void printHeadToHead(const std::map<std::string, double>& factors)
{
    const auto ours = factors.find(kOurName);
    if (ours == factors.end())
        return;
    std::cout << "In one host, in turn (LV2, 48 kHz stereo, block 512, defaults, the path the processor "
                 "picks):\n";
    for (const auto& [name, factor] : factors)
        std::cout << "  " << std::left << std::setw(28) << name << std::right << std::setw(8)
                  << fixed(factor, 1) << "x real time\n";
    if (const auto dragonfly = factors.find(kDragonflyName); dragonfly != factors.end())
    {
        const double ratio = ours->second / dragonfly->second;
        std::cout << "  " << kDragonflyName << " costs " << fixed(ratio, 2) << " times ours (target at least "
                  << kTargetDragonflyRatio << "): " << verdict(ratio >= kTargetDragonflyRatio) << "\n";
    }
    std::cout << std::endl;
}
/** Microseconds of CPU per block at a real-time factor, at 48 kHz in blocks of 512. */
double microsecondsPerBlock(double realTimeFactor)
{
    return 512.0 / 48000.0 / realTimeFactor * 1.0e6;
}

bench::TimedRuns::Process processOf(TLOndrelUnderwaterEffectAudioProcessor& processor, juce::MidiBuffer& midi)
{
    return [&processor, &midi](juce::AudioBuffer<float>& block) { processor.processBlock(block, midi); };
}

/** Mean CPU microseconds of `timed` blocks, each put through `prepare` untimed first. */
template <typename Prepare, typename Timed>
double meanBlockMicroseconds(Prepare&& prepare, Timed&& timed)
{
    const juce::ScopedNoDenormals noDenormals;
    double total = 0.0;
    for (int k = 0; k < kTimedWakes; ++k)
    {
        prepare();
        const double start = bench::threadCpuSeconds();
        timed();
        total += bench::threadCpuSeconds() - start;
    }
    return total / kTimedWakes * 1.0e6;
}

/** What the plug-in costs asleep on silence against running on noise, in turn in one run at the
    defaults, and the blocks that fall asleep and that wake. */
void printSleepRows()
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    juce::MidiBuffer midi;
    const auto running = bench::preparedPlugIn(kDefault, kRate, 2, kBlock);
    const auto sleeping = bench::preparedPlugIn(kDefault, kRate, 2, kBlock);

    std::vector<bench::TimedRuns> contenders;
    contenders.emplace_back(2, kRate, kBlock, processOf(*running, midi));
    contenders.push_back(bench::silenceAfterNoise(2, kRate, kBlock, processOf(*sleeping, midi)));
    const bool asleep = sleeping->isEngineAsleep();
    const auto factors = bench::interleavedRealTimeFactors(contenders);
    const double share = factors[0] / factors[1];

    auto noise = bench::inputSignal(2, kRate);
    noise.setSize(2, kBlock, true);
    juce::AudioBuffer<float> block(2, kBlock);
    const auto feed = [&](const juce::AudioBuffer<float>* source)
    {
        if (source == nullptr)
            block.clear();
        else
            block.makeCopyOf(*source, true);
    };
    const double wakingBlock = meanBlockMicroseconds(
        [&]
        {
            feed(nullptr);
            running->processBlockBypassed(block, midi);
            feed(&noise);
        },
        [&] { running->processBlock(block, midi); });
    const double fallingAsleepBlock = meanBlockMicroseconds(
        [&]
        {
            feed(&noise);
            running->processBlock(block, midi);
            feed(nullptr);
        },
        [&] { running->processBlockBypassed(block, midi); });

    std::cout << "Sleep on silence (defaults, 48 kHz stereo, block 512, in turn in one run):\n"
              << "  running on noise     " << std::setw(9) << fixed(factors[0], 1) << "x real time, "
              << fixed(microsecondsPerBlock(factors[0]), 2) << " us per block\n"
              << "  asleep on silence    " << std::setw(9) << fixed(factors[1], 1) << "x real time, "
              << fixed(microsecondsPerBlock(factors[1]), 2) << " us per block ("
              << (asleep ? "asleep" : "NOT ASLEEP") << " after " << bench::kSilenceBeforeTimingSeconds
              << " s)\n"
              << "  asleep costs " << fixed(100.0 * share, 2) << " % of running (target at most "
              << 100.0 * kTargetAsleepShare << " %): " << verdict(asleep && share <= kTargetAsleepShare)
              << "\n"
              << "  a block that wakes:  " << fixed(wakingBlock, 2) << " us ("
              << fixed(wakingBlock / microsecondsPerBlock(factors[0]), 2) << " times a running block)\n"
              << "  a bypassed block that falls asleep: " << fixed(fallingAsleepBlock, 2) << " us\n"
              << std::endl;
}

/** Our LV2 build and the peers on silence after their tails, in one host, in turn. */
void printOnSilence(const std::map<std::string, double>& factors)
{
    if (factors.empty())
        return;
    std::cout << "On digital silence after the tails died away, in one host, in turn (LV2, 48 kHz "
                 "stereo, block 512, defaults):\n";
    for (const auto& [name, factor] : factors)
        std::cout << "  " << std::left << std::setw(28) << name << std::right << std::setw(10)
                  << fixed(factor, 1) << "x real time, " << fixed(microsecondsPerBlock(factor), 2)
                  << " us per block\n";
    std::cout << std::endl;
}

/** How long our LV2 build and Dragonfly Hall take to be ready to play, in one host. */
void printInstantiation(const std::map<std::string, double>& first,
                        const std::map<std::string, double>& later)
{
    const auto ours = first.find(kOurName);
    if (ours == first.end() || later.count(kOurName) == 0)
        return;
    std::cout << "Instantiation, made and prepared, in one host (LV2, 48 kHz stereo, block 512), in ms:\n";
    for (const auto& [name, ms] : first)
        std::cout << "  " << std::left << std::setw(28) << name << std::right << " first " << std::setw(7)
                  << fixed(ms, 2) << ", later " << std::setw(7)
                  << (later.count(name) != 0 ? fixed(later.at(name), 2) : std::string("-")) << "\n";
    const auto dragonfly = first.find(kDragonflyName);
    const bool firstMet = ours->second <= kTargetFirstInstanceMs &&
                          (dragonfly == first.end() || ours->second <= dragonfly->second);
    std::cout << "  first instance at most " << kTargetFirstInstanceMs << " ms and no slower than "
              << kDragonflyName << "'s: " << verdict(firstMet) << "\n"
              << "  later instances at most " << kTargetLaterInstanceMs
              << " ms: " << verdict(later.at(kOurName) <= kTargetLaterInstanceMs) << "\n"
              << std::endl;
}

/** The stage costs and the whole plug-in's factors on each vector path the processor can run. */
void printPerPath()
{
    const auto factors = bench::printStageCosts(VectorPath::supportedPaths());

    std::cout << "\nWhole plug-in per vector path, 48 kHz stereo, block 512 (real-time factor, from the "
                 "table above)\n"
              << std::left << std::setw(10) << "path" << std::right << std::setw(10) << "default"
              << std::setw(12) << "worst case" << std::setw(14) << "worst/default"
              << "\n";
    for (const auto& f : factors)
    {
        std::cout << std::left << std::setw(10) << VectorPath::name(f.path) << std::right << std::setw(10)
                  << fixed(f.defaults, 1) << std::setw(12) << fixed(f.worstCase, 1) << std::setw(13)
                  << fixed(f.defaults / f.worstCase, 2) << "x";
        if (f.path == VectorPath::Kind::avx2)
            std::cout << "   AVX2 alone at defaults (target " << kTargetAvx2Default
                      << "x): " << verdict(f.defaults >= kTargetAvx2Default);
        std::cout << "\n";
    }
    std::cout << "The processor picks " << VectorPath::name(VectorPath::best()) << ".\n" << std::endl;
}
/** Times the whole plug-in at defaults run after run for about `seconds` of CPU time and prints each
    run's factor: on a steady machine the figures stay level, so a trend shows drift. */
void printDrift(double seconds)
{
    const auto processor = bench::preparedPlugIn(kDefault, 48000.0, 2, 512);
    juce::MidiBuffer midi;
    bench::TimedRuns runs(2, 48000.0, 512,
                          [&](juce::AudioBuffer<float>& block) { processor->processBlock(block, midi); });
    const double start = bench::threadCpuSeconds();
    std::cout << "CPU s  factor (whole plug-in, defaults, 48 kHz stereo, block 512)\n";
    while (bench::threadCpuSeconds() - start < seconds)
    {
        const double factor = runs.timeOneRun();
        std::cout << fixed(bench::threadCpuSeconds() - start, 2) << "  " << fixed(factor, 1) << std::endl;
    }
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
    if (argc == 2 && std::string(argv[1]) == "--sleep")
    {
        printSleepRows();
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--drift")
    {
        printDrift(std::atof(argv[2]));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--peers")
        peers = readPeers(argv[2]);
    else if (argc != 1)
    {
        std::cerr
            << "usage: ondrel_bench [--peers PEER_RESULTS.tsv] | --stages | --sleep | --drift CPU_SECONDS\n";
        return 2;
    }

    const auto takeGroup = [&peers](const char* group)
    {
        std::map<std::string, double> lines;
        if (const auto found = peers.find(group); found != peers.end())
        {
            lines = found->second;
            peers.erase(found);
        }
        return lines;
    };
    const auto headToHead = takeGroup(bench::kHeadToHeadTag);
    const auto onSilence = takeGroup(bench::kOnSilenceTag);
    const auto firstInstance = takeGroup(bench::kFirstInstanceTag);
    const auto laterInstance = takeGroup(bench::kLaterInstanceTag);
    printInstantiation(firstInstance, laterInstance);
    printHeadToHead(headToHead);
    printOnSilence(onSilence);
    printSleepRows();
    printTargets(printRealTimeTable(peers), peers);
    printPerPath();
    return 0;
}
