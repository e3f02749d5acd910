/*
 * Prints a table of costs with one row per stage and one column per vector path. Each row comes
 * from a factory that builds a prepared stage and returns a callable for one block; printCost()
 * calls the factory once per path and hands the callables to the interleaved timer. The scenario
 * rows run first for the default and then for the worst case, followed by the stages that take no
 * scenario settings. The timed callables change the active vector path, so the entry point saves
 * it beforehand and restores it at the end.
 */
#include "StageCosts.h"

#include "BenchSupport.h"
#include "DepthFilter.h"
#include "DravinP1AProcessor.h"
#include "OndrelUnderwaterEffect.h"
#include "PluginProcessor.h"
#include "Scenarios.h"
#include "SpaceSection.h"
#include "StereoSpread.h"
#include "VConsoleEngine.h"
#include "WavesResonator.h"

#include <iomanip>
#include <iostream>
#include <memory>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** The engine settings of a scenario, as the plug-in hands them to its engine. */
EngineSettings engineSettings(const bench::Scenario& scenario)
{
    // The temporary processor lives until the end of this statement, long enough for the settings
    // to be copied into the return value.
    return bench::preparedPlugIn(scenario, kRate, 2, kBlock)->getEngineSettings();
}

/** Times a stage on every path in interleaved rounds, each path with an instance of its own made by
    makeProcess(), and prints its cost per frame on each. Returns the real-time factors. */
template <typename MakeProcess>
std::vector<double> printCost(const char* stage, const std::vector<VectorPath::Kind>& paths,
                              MakeProcess&& makeProcess)
{
    std::vector<bench::TimedRuns> contenders;
    for (const auto path : paths)
        contenders.emplace_back(2, kRate, kBlock,
                                [path, process = makeProcess()](juce::AudioBuffer<float>& block)
                                {
                                    // The path is chosen through VectorPath and not per instance,
                                    // so it must be set again before every block: in interleaved
                                    // rounds another contender may have run in between.
                                    VectorPath::force(path);
                                    process(block);
                                });
    // The factors are taken to be in the order of `paths`; the columns and the caller's indexing
    // rely on it.
    const auto factors = bench::interleavedRealTimeFactors(contenders);

    // Two spaces and 46 characters fill the 48 columns that the table's heading leaves blank. The
    // space section's name uses all 46, so a longer one would push its row out of line.
    std::cout << "  " << std::left << std::setw(46) << stage << std::right << std::fixed
              << std::setprecision(1);
    // Converts a real-time factor to nanoseconds per frame: 150x at 48 kHz is 7.2 million frames
    // per second, or 138.9 ns each.
    for (const double factor : factors)
        std::cout << std::setw(12) << 1.0e9 / (factor * kRate);
    std::cout << std::endl;
    return factors;
}

/** A stage that reads a block and writes a work buffer of the same shape. */
template <typename Stage, typename... PrepareArguments>
auto intoWork(const EngineSettings& settings, PrepareArguments... prepareArguments)
{
    // Two levels of lambda: the outer one runs once per path and builds a stage, the inner one
    // runs per block. The arguments are captured by value because the outer one is called after
    // intoWork() has returned.
    return [settings, prepareArguments...]
    {
        // Shared ownership keeps the inner lambda copyable, with every copy driving the same
        // stage, and lets its const call operator change the stage's state.
        auto stage = std::make_shared<Stage>();
        stage->prepare(prepareArguments...);
        auto work = std::make_shared<juce::AudioBuffer<float>>(2, kBlock);
        return [stage, work, settings](juce::AudioBuffer<float>& block)
        {
            stage->process(block.getArrayOfReadPointers(), work->getArrayOfWritePointers(), 2,
                           block.getNumSamples(), settings);
        };
    };
}

// The stages are timed independently, each on its contender's own block and not on the output of
// the stage before, so the rows need not add up to the whole. Only the factors of the last row,
// the whole plug-in, are returned.
std::vector<double> printStageCostsFor(const char* title, const bench::Scenario& scenario,
                                       const std::vector<VectorPath::Kind>& paths)
{
    std::cout << title << "\n";
    const auto settings = engineSettings(scenario);
    printCost("depth filter and LFO", paths, intoWork<DepthFilter>(settings, kRate));
    printCost("waves resonator", paths, intoWork<WavesResonator>(settings, kRate));
    printCost("stereo spread", paths,
              [settings]
              {
                  // The spread works in place and is told kBlock frames, which matches the block
                  // size the contenders are created with.
                  auto spread = std::make_shared<StereoSpread>();
                  spread->prepare(kRate);
                  return [spread, settings](juce::AudioBuffer<float>& block)
                  { spread->process(block.getWritePointer(0), block.getWritePointer(1), kBlock, settings); };
              });
    printCost("space section (pre-delay, hall, tone, wet sum)", paths,
              intoWork<SpaceSection>(settings, kRate, kBlock, 2));
    printCost("whole engine", paths,
              [settings]
              {
                  auto engine = std::make_shared<OndrelUnderwaterEffect>();
                  // The settings go in before prepare(), so anything it derives from them fits the
                  // scenario.
                  engine->settings = settings;
                  engine->prepare({kRate, kBlock, 2});
                  return [engine](juce::AudioBuffer<float>& block) { engine->process(block); };
              });
    return printCost("whole plug-in", paths,
                     [&scenario]
                     {
                         // Taking the processor over from its unique_ptr makes the lambda
                         // copyable. Each path gets a whole plug-in of its own, with the scenario
                         // already applied.
                         std::shared_ptr<TLOndrelUnderwaterEffectAudioProcessor> processor =
                             bench::preparedPlugIn(scenario, kRate, 2, kBlock);
                         // processBlock() wants a MIDI buffer it may modify; this one starts empty
                         // and is reused for every block.
                         auto midi = std::make_shared<juce::MidiBuffer>();
                         return [processor, midi](juce::AudioBuffer<float>& block)
                         { processor->processBlock(block, *midi); };
                     });
}

void printFixedStageCosts(const std::vector<VectorPath::Kind>& paths)
{
    std::cout << "fixed stages\n";
    printCost("passive EQ (float samples in place)", paths,
              []
              {
                  auto equaliser = std::make_shared<DravinP1AProcessor>();
                  equaliser->prepare(kRate);
                  return [equaliser](juce::AudioBuffer<float>& block)
                  { equaliser->processBlock(block.getWritePointer(0), block.getWritePointer(1), kBlock); };
              });
    printCost("console", paths,
              []
              {
                  auto console = std::make_shared<VConsoleEngine>();
                  console->prepare(kRate);
                  return [console](juce::AudioBuffer<float>& block)
                  { console->processBlock(block.getWritePointer(0), block.getWritePointer(1), kBlock); };
              });
    printCost("concert hall alone", paths,
              []
              {
                  // The hall keeps its constructor settings, among them the 4 s decay.
                  auto hall = std::make_shared<tolvverb::ConcertHall>();
                  auto out = std::make_shared<juce::AudioBuffer<float>>(2, kBlock);
                  return [hall, out](juce::AudioBuffer<float>& block)
                  {
                      // The hall counts steps of two samples, so a block of 512 is 256 steps.
                      hall->processPairs(block.getReadPointer(0), block.getReadPointer(1),
                                         out->getWritePointer(0), out->getWritePointer(1), kBlock / 2);
                  };
              });
}
} // namespace

std::vector<bench::PathFactors> bench::printStageCosts(const std::vector<VectorPath::Kind>& paths)
{
    // Saved before any timing, since each timed block forces a path and the last one would
    // otherwise stay active.
    const auto chosen = VectorPath::active();
    std::cout << "Cost per stereo sample frame at 48 kHz, blocks of 512, in ns, each path's instances timed "
                 "in turn\n"
              << std::left << std::setw(48) << "" << std::right;
    for (const auto path : paths)
        std::cout << std::setw(12) << VectorPath::name(path);
    std::cout << "\n";

    const auto defaults = printStageCostsFor("default settings", bench::kDefault, paths);
    // The title spells out the values of kWorstCase by hand, so the two must be changed together.
    const auto worst =
        printStageCostsFor("worst case (48 dB/oct, feedback 100, spread 100, pre-delay 250, Extra Long)",
                           bench::kWorstCase, paths);
    printFixedStageCosts(paths);
    VectorPath::force(chosen);

    std::vector<PathFactors> factors;
    // Both vectors hold one factor per entry of `paths`, so index k means the same path in all
    // three. With no paths the result is empty.
    for (std::size_t k = 0; k < paths.size(); ++k)
        factors.push_back({paths[k], defaults[k], worst[k]});
    return factors;
}
