#include "MidiLearnTestSupport.h"
#include "ParameterIDs.h"
#include "ProcessorDriver.h"
#include "SystemCallMonitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace
{
TEST(SystemCallMonitor, CountsTheMonitoringThreadsLocksOpensAndWrites)
{
    std::mutex mutex;
    juce::CriticalSection juceLock;
    SystemCallMonitor::Counts counted;
    {
        SystemCallMonitor monitor;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            const juce::ScopedLock alsoJuce(juceLock);
        }
        if (auto* file = std::fopen("/dev/null", "w"))
        {
            EXPECT_EQ(::write(fileno(file), "x", 1), 1);
            std::fclose(file);
        }
        counted = monitor.counts();
    }
    // Lower bounds, because the C library and the runtime may make further counted calls of their
    // own.
    EXPECT_GE(counted.locks, 2u);
    EXPECT_GE(counted.fileOpens, 1u);
    EXPECT_GE(counted.writes, 1u);

    // A new monitor starts from zero and does not inherit the earlier counts.
    const SystemCallMonitor idle;
    EXPECT_EQ(idle.counts().locks + idle.counts().fileOpens + idle.counts().writes, 0u);
}

// The audio thread takes no lock, opens no file and writes nothing: block after block of the whole
// chain, with parameters changing between blocks, updates arriving on the audio thread and bound
// MIDI controllers setting their parameters, also while the host bypasses the plug-in.
TEST(RealtimeSystemCalls, SteadyStateBlocksTakeNoLockAndTouchNoFile)
{
    for (const int channels : {2, 1})
    {
        TLOndrelUnderwaterEffectAudioProcessor processor;
        learnController(processor.getMidiLearnManager(), 1, 74, depthID);
        learnController(processor.getMidiLearnManager(), 2, 7, outputID);
        ProcessorDriver host(processor, 48000.0, 512, channels);
        for (int b = 0; b < 8; ++b)
            host.processNoise(0.5f);

        for (int b = 0; b < 1500; ++b)
        {
            host.changeRandomParameter();
            host.midi = controllerBuffer({{1, 74, b % 128}, {2, 7, (b * 5) % 128}});
            host.hostBypasses = b % 300 >= 200;
            SystemCallMonitor monitor;
            host.processNoise(0.5f);
            processor.updateParameters();
            const auto& counts = monitor.counts();
            ASSERT_EQ(counts.locks, 0u) << "block " << b << ", " << channels << " channel(s)";
            ASSERT_EQ(counts.fileOpens, 0u) << "block " << b << ", " << channels << " channel(s)";
            ASSERT_EQ(counts.writes, 0u) << "block " << b << ", " << channels << " channel(s)";
        }
    }
}
} // namespace
