#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "MessagePump.h"
#include "MidiLearnTestSupport.h"
#include "ParameterIDs.h"
#include "PresetManager.h"
#include "ProcessorDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void* volatile allocationSink = nullptr;

TEST(AllocationCounter, CountsOnlyTheCountingThreadWhileItCounts)
{
    std::size_t counted = 0;
    {
        AllocationCounter allocations;
        auto* number = new int(7);
        allocationSink = number;
        delete number;

        if (AllocationCounter::countsCAllocations())
        {
            void* memory = std::malloc(16);
            allocationSink = memory;
            std::free(memory);
        }

        std::thread other([] { allocationSink = new char[64]; });
        other.join();
        delete[] static_cast<char*>(allocationSink);
        counted = allocations.count();
    }
    // The thread object's own state may be allocated by the counting thread; the other thread's
    // array is not counted.
    EXPECT_GE(counted, AllocationCounter::countsCAllocations() ? 2u : 1u);

    AllocationCounter idle;
    EXPECT_EQ(idle.count(), 0u);
}

// The audio thread must never allocate: the whole chain runs block after block while every kind of
// parameter (layouts of the filter, reverb modes, the on switch ramp...) changes between blocks.
TEST(RealtimeSafety, SteadyStateBlocksNeverAllocate)
{
    for (const int channels : {2, 1})
    {
        TLOndrelUnderwaterEffectAudioProcessor processor;
        ProcessorDriver host(processor, kRate, kBlock, channels);
        for (int b = 0; b < 8; ++b)
            host.processNoise(0.5f);

        for (int b = 0; b < 1500; ++b)
        {
            host.changeRandomParameter();
            AllocationCounter allocations;
            host.processNoise(0.5f);
            processor.updateParameters(); // as automation delivered on the audio thread does
            ASSERT_EQ(allocations.count(), 0u) << "block " << b << ", " << channels << " channel(s)";
        }

        // A host block longer than announced is split, not re-prepared; a host's reset may come on
        // the audio thread too.
        auto oversized = engine_test::noiseBuffer(channels, 3 * kBlock + 17);
        juce::MidiBuffer midi;
        AllocationCounter allocations;
        processor.processBlock(oversized, midi);
        processor.reset();
        EXPECT_EQ(allocations.count(), 0u) << "oversized block and reset, " << channels << " channel(s)";
    }
}

// Flush-to-zero keeps every recursion out of denormal range: after loud input, silence decays (the
// reverb's last, very quiet part slowly) towards the console's alternating offset of 1e-15, and no
// sample on the way is subnormal; once everything is below the floor the engine sleeps, and the
// output settles on exact zero.
// (Waves feedback above about 52.6 % makes the resonator ring on by itself, so it stays below here.)
TEST(RealtimeSafety, SilenceAfterLoudInputDecaysToExactZeroWithoutDenormals)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver host(processor, kRate, kBlock);
    host.set(wavesFeedbackID, 50.0f);
    host.set(resonanceID, 100.0f);

    auto expectNormalOrZero = [](const juce::AudioBuffer<float>& block, int blockIndex)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto kind = std::fpclassify(block.getSample(ch, i));
                ASSERT_TRUE(kind == FP_NORMAL || kind == FP_ZERO)
                    << "block " << blockIndex << ", sample " << i;
            }
    };

    const int loudBlocks = static_cast<int>(2.0 * kRate) / kBlock;
    const int silentBlocks = static_cast<int>(90.0 * kRate) / kBlock;
    for (int b = 0; b < loudBlocks; ++b)
        expectNormalOrZero(host.processNoise(1.0f), b);
    for (int b = 0; b < silentBlocks; ++b)
        expectNormalOrZero(host.processNoise(0.0f), loudBlocks + b);

    const auto& last = host.processNoise(0.0f);
    EXPECT_TRUE(processor.isEngineAsleep());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            EXPECT_EQ(last.getSample(ch, i), 0.0f) << "sample " << i;
}

// Without the reverb the decay is quick, and what is left is the offset itself: +-1e-15, changing
// sign every sample.
TEST(RealtimeSafety, DryPathSettlesOnTheConsoleOffset)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver host(processor, kRate, kBlock);
    host.set(wetID, 0.0f);
    for (int b = 0; b < 100; ++b)
        host.processNoise(1.0f);
    for (int b = 0; b < 1000; ++b)
        host.processNoise(0.0f);

    const auto& last = host.processNoise(0.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
        {
            const float sample = last.getSample(ch, i);
            EXPECT_NEAR(std::abs(sample), 1.0e-15f, 0.05e-15f) << "channel " << ch << ", sample " << i;
            if (i > 0)
            {
                EXPECT_LT(sample * last.getSample(ch, i - 1), 0.0f) << "channel " << ch << ", sample " << i;
            }
        }
}

// Settings may be torn across fields while another thread rewrites them, but nothing may crash or
// turn into NaN. Also run under ThreadSanitizer (make tsan), which must find no data race.
TEST(RealtimeSafety, ParameterUpdatesFromAnotherThreadWhileBlocksRun)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver host(processor, kRate, 256);
    std::atomic<bool> running{true};

    std::thread automation(
        [&]
        {
            juce::Random random(99);
            while (running.load())
            {
                ProcessorDriver::changeRandomParameter(processor, random);
                processor.updateParameters();
            }
        });

    for (int b = 0; b < 600; ++b)
    {
        const auto& block = host.processNoise(0.5f);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LT(engine_test::peakOrInfinity(block.getReadPointer(ch), block.getNumSamples()), 300.0f)
                << "block " << b;
    }

    running = false;
    automation.join();
}
// Host automation and the editor change different parameters at once, each thread re-reading all
// settings: a thread may write an older copy last. The block after them must use the final values.
TEST(RealtimeSafety, ParameterUpdatesFromTwoThreadsEndAtTheFinalValues)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver host(processor, kRate, 256);

    auto hammer = [&processor](const juce::String& id, float last)
    {
        auto* parameter = processor.apvts.getParameter(id);
        juce::Random random(id.hashCode());
        for (int i = 0; i < 20000; ++i)
            parameter->setValueNotifyingHost(random.nextFloat());
        parameter->setValueNotifyingHost(parameter->convertTo0to1(last));
    };
    std::thread automation(hammer, wetID, 12.0f);
    std::thread editor(hammer, dampID, 88.0f);
    std::thread other(hammer, preDelayID, 100.0f);
    automation.join();
    editor.join();
    other.join();

    host.processNoise(0.1f);
    const auto& settings = processor.getEngineSettings();
    EXPECT_EQ(settings.wet, 12.0f);
    EXPECT_EQ(settings.damp, 88.0f);
    EXPECT_EQ(settings.preDelay, 100.0f);
}

// Bound controllers set their parameters on the audio thread while the message thread ticks the
// timer and binds and clears them. Once the timer has stopped, every listener must have been told
// each parameter's final value: nothing may be left waiting with no tick to come. Also run under
// ThreadSanitizer (make tsan), which must find no data race.
TEST(RealtimeSafety, ParameterUpdatesFromBoundControllersWhileBindingsComeAndGo)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    auto& manager = processor.getMidiLearnManager();
    ProcessorDriver host(processor, kRate, 256);
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};

    std::thread audio(
        [&]
        {
            for (int b = 0; running.load(); ++b)
            {
                host.midi = controllerBuffer({{1, 74, b % 128}, {1, 7, (b * 3) % 128}});
                host.processNoise(0.5f);
                ++blocks;
            }
        });

    const auto bindings = juce::ValueTree::fromXml(
        "<MIDI_MAPPINGS><MAP cc=\"74\" ch=\"1\" param=\"depth\"/><MAP cc=\"7\" ch=\"1\" param=\"output\"/>"
        "</MIDI_MAPPINGS>");
    auto& state = processor.apvts.state;
    for (int i = 0; i < 300 || blocks.load() < 1000; ++i)
    {
        state.removeChild(state.getChildWithName(bindings.getType()), nullptr);
        state.appendChild(bindings.createCopy(), nullptr);
        manager.loadFromState();
        for (int tick = 0; tick < 3; ++tick)
            manager.timerCallback();
        manager.clearAllMappings();
        manager.timerCallback();
    }
    running = false;
    audio.join();

    for (int tick = 0; tick < 10 && manager.isTimerRunning(); ++tick)
        manager.timerCallback();
    EXPECT_FALSE(manager.isTimerRunning());
    for (const auto* id : {&depthID, &outputID})
    {
        const auto* parameter = processor.apvts.getParameter(*id);
        EXPECT_EQ(processor.apvts.getRawParameterValue(*id)->load(),
                  parameter->convertFrom0to1(parameter->getValue()))
            << *id;
    }
}

// Some hosts save the state on a thread of their own while the message thread loads presets and
// binds controllers. Every blob must be whole; also run under ThreadSanitizer (make tsan), which
// must find no data race.
TEST(RealtimeSafety, StateSavesOnAnotherThreadWhilePresetsLoadAndControllersBind)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    const auto scratch = juce::File::createTempFile("presets");
    auto& presets = processor.getPresetManager();
    presets.presetFolder = scratch;
    std::atomic<bool> running{true};
    std::atomic<int> saves{0}, rejected{0};

    std::thread saver(
        [&]
        {
            juce::MemoryBlock blob;
            while (running.load() || saves.load() < 10)
            {
                processor.getStateInformation(blob);
                rejected +=
                    processor.wouldAcceptState(blob.getData(), static_cast<int>(blob.getSize())) ? 0 : 1;
                ++saves;
            }
        });

    auto& midi = processor.getMidiLearnManager();
    for (int i = 0; i < 200; ++i)
    {
        presets.loadFactoryPreset(i);
        learnController(midi, 1 + i % 16, i % 128, i % 2 ? wetID : depthID);
    }
    running = false;
    saver.join();
    scratch.deleteRecursively();

    EXPECT_EQ(rejected.load(), 0) << "of " << saves.load() << " saves";
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    TLOndrelUnderwaterEffectAudioProcessor restored;
    restored.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(restored.getMidiLearnManager().getMappings(), midi.getMappings());
    EXPECT_EQ(restored.apvts.state.getProperty("presetIndex"), juce::var(199));
}

// A host may save and restore the state on a thread of its own while the user opens and closes the
// window. Nothing the window adds or removes may be shared with that thread unguarded (a listener
// list, say); run under ThreadSanitizer (make tsan), which must find no data race.
TEST(RealtimeSafety, StateSavesAndRestoresOnAnotherThreadWhileTheWindowOpensAndCloses)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    processor.getPresetManager().loadFactoryPreset(4);
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    std::atomic<bool> running{true};
    std::atomic<int> rounds{0};

    std::thread host(
        [&]
        {
            juce::MemoryBlock blob;
            while (running.load() || rounds.load() < 10)
            {
                processor.getStateInformation(blob);
                processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
                ++rounds;
            }
        });

    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditor());
        pumpMessages(5);
    }
    running = false;
    host.join();

    pumpMessages(20);
    EXPECT_EQ(processor.getPresetManager().currentPresetName, "005 - Ondrel's Lair");
}
} // namespace
