#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ctime>
#include <string>

/** What the real-time benchmarks share: the grid of formats, the input signal and the clock. */
namespace bench
{
inline constexpr double kSampleRates[] = {44100.0, 48000.0, 96000.0};
inline constexpr int kBlockSizes[] = {32, 128, 512, 2048};

/** Seconds of audio processed per timed run, and runs per measurement (the fastest counts, since
    other work on a shared machine only ever slows a run down). */
inline constexpr double kSecondsPerRun = 4.0;
inline constexpr int kRuns = 3;

/** CPU time of the calling thread, in seconds: what one core spent, whatever else the machine runs. */
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1.0e-9 * static_cast<double>(now.tv_nsec);
}

/** One second of independent white noise per channel at about -15 dB FS RMS, looped as input. */
inline juce::AudioBuffer<float> inputSignal(int numChannels, double sampleRate)
{
    juce::AudioBuffer<float> signal(numChannels, static_cast<int>(sampleRate));
    juce::Random random(1234);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample(ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.3f);
    return signal;
}

/** Runs process(block) over the looped input in blocks of blockSize and returns the best real-time
    factor (seconds of audio per second of CPU) of kRuns timed runs, after one untimed warm-up run. */
template <typename Process>
double realTimeFactor(int numChannels, double sampleRate, int blockSize, Process&& process)
{
    const auto input = inputSignal(numChannels, sampleRate);
    juce::AudioBuffer<float> block(numChannels, blockSize);
    const int blocksPerRun = static_cast<int>(kSecondsPerRun * sampleRate) / blockSize;
    int position = 0;

    auto run = [&]
    {
        for (int b = 0; b < blocksPerRun; ++b)
        {
            if (position + blockSize > input.getNumSamples())
                position = 0;
            for (int ch = 0; ch < numChannels; ++ch)
                block.copyFrom(ch, 0, input, ch, position, blockSize);
            position += blockSize;
            process(block);
        }
    };

    run();
    double best = 0.0;
    for (int r = 0; r < kRuns; ++r)
    {
        const double start = threadCpuSeconds();
        run();
        const double cpu = threadCpuSeconds() - start;
        best = std::max(best, blocksPerRun * blockSize / sampleRate / cpu);
    }
    return best;
}

/** The key of one measurement in the peer results file: "rate/channels/block". */
inline std::string formatKey(double sampleRate, int numChannels, int blockSize)
{
    return std::to_string(static_cast<int>(sampleRate)) + "/" + std::to_string(numChannels) + "/" +
           std::to_string(blockSize);
}
} // namespace bench
