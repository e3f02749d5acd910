#include "StageCosts.h"

#include "BenchSupport.h"
#include "DepthFilter.h"
#include "DravinP1AProcessor.h"
#include "OndrelUnderwaterEffect.h"
#include "PluginProcessor.h"
#include "SpaceSection.h"
#include "StereoSpread.h"
#include "VConsoleEngine.h"
#include "WavesResonator.h"

#include <iomanip>
#include <iostream>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** The engine settings a freshly created plug-in starts with. */
EngineSettings defaultSettings()
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    processor.updateParameters();
    return processor.getEngineSettings();
}

EngineSettings worstCaseSettings()
{
    auto settings = defaultSettings();
    settings.slope = 2;
    settings.wavesFeedback = 100.0f;
    settings.wavesSpread = 100.0f;
    settings.preDelay = 250.0f;
    settings.spaceMode = 5;
    return settings;
}

template <typename Process>
void printCost(const char* stage, Process&& process)
{
    const double factor = bench::realTimeFactor(2, kRate, kBlock, process);
    std::cout << "  " << std::left << std::setw(46) << stage << std::right << std::setw(8) << std::fixed
              << std::setprecision(1) << 1.0e9 / (factor * kRate) << " ns" << std::setw(10)
              << std::setprecision(0) << factor << "x" << std::endl;
}

/** A stage that reads a block and writes a work buffer of the same shape. */
template <typename Stage>
auto intoWork(Stage& stage, const EngineSettings& settings)
{
    return [&stage, &settings,
            work = juce::AudioBuffer<float>(2, kBlock)](juce::AudioBuffer<float>& block) mutable
    {
        stage.process(block.getArrayOfReadPointers(), work.getArrayOfWritePointers(), 2,
                      block.getNumSamples(), settings);
    };
}

void printStageCostsFor(const char* title, const EngineSettings& settings)
{
    std::cout << title << "\n";

    DepthFilter depth;
    depth.prepare(kRate);
    printCost("depth filter and LFO", intoWork(depth, settings));

    WavesResonator waves;
    waves.prepare(kRate);
    printCost("waves resonator", intoWork(waves, settings));

    StereoSpread spread;
    spread.prepare(kRate);
    printCost("stereo spread", [&](juce::AudioBuffer<float>& block)
              { spread.process(block.getWritePointer(0), block.getWritePointer(1), kBlock, settings); });

    SpaceSection space;
    space.prepare(kRate, kBlock, 2);
    printCost("space section (pre-delay, hall, tone, wet sum)", intoWork(space, settings));

    OndrelUnderwaterEffect engine;
    engine.settings = settings;
    engine.prepare({kRate, kBlock, 2});
    printCost("whole engine", [&](juce::AudioBuffer<float>& block) { engine.process(block); });
}

void printFixedStageCosts()
{
    std::cout << "fixed stages\n";

    DravinP1AProcessor equaliser;
    equaliser.prepare(kRate);
    printCost("passive EQ (float samples in place)", [&](juce::AudioBuffer<float>& block)
              { equaliser.processBlock(block.getWritePointer(0), block.getWritePointer(1), kBlock); });

    VConsoleEngine console;
    console.prepare(kRate);
    printCost("console", [&](juce::AudioBuffer<float>& block)
              { console.processBlock(block.getWritePointer(0), block.getWritePointer(1), kBlock); });

    tolvverb::ConcertHall hall;
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    printCost("concert hall alone",
              [&](juce::AudioBuffer<float>& block)
              {
                  hall.processPairs(block.getReadPointer(0), block.getReadPointer(1), outLeft.data(),
                                    outRight.data(), kBlock / 2);
              });

    TLOndrelUnderwaterEffectAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(kRate, kBlock);
    processor.prepareToPlay(kRate, kBlock);
    juce::MidiBuffer midi;
    printCost("whole plug-in, default settings",
              [&](juce::AudioBuffer<float>& block) { processor.processBlock(block, midi); });
}
} // namespace

void bench::printStageCosts()
{
    std::cout << "Cost per stereo sample frame at 48 kHz, blocks of 512 (and the real-time factor it "
                 "alone would allow)\n";
    printStageCostsFor("default settings", defaultSettings());
    printStageCostsFor("worst case (48 dB/oct, feedback 100, spread 100, pre-delay 250, Extra Long)",
                       worstCaseSettings());
    printFixedStageCosts();
}
