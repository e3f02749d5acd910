#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/** What the real-time benchmarks share: the grid of formats, the input signal and the clock. */
namespace bench
{
/** ondrel_peer_bench writes, and ondrel_bench --peers reads, result lines that begin with one of
    these tags, and name the plug-ins so. */
inline constexpr const char* kHeadToHeadTag = "head-to-head";
inline constexpr const char* kOnSilenceTag = "on silence";
inline constexpr const char* kFirstInstanceTag = "instantiation first";
inline constexpr const char* kLaterInstanceTag = "instantiation later";
inline constexpr const char* kOurName = "Ondrel Zivirovudo Effects";
inline constexpr const char* kDragonflyName = "Dragonfly Hall";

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

/** One second of digital silence per channel, as a silent track or bus feeds an instance. */
inline juce::AudioBuffer<float> silentSignal(int numChannels, double sampleRate)
{
    juce::AudioBuffer<float> signal(numChannels, static_cast<int>(sampleRate));
    signal.clear();
    return signal;
}

/** Feeds the looped input (noise unless given) through a process(block) callable in blocks of
    blockSize and times it. Denormals are flushed while it runs, as a host's audio callback does. */
class TimedRuns
{
public:
    using Process = std::function<void(juce::AudioBuffer<float>&)>;

    TimedRuns(int numChannels, double sampleRate, int blockSizeToUse, Process processToTime)
        : TimedRuns(inputSignal(numChannels, sampleRate), sampleRate, blockSizeToUse,
                    std::move(processToTime))
    {
    }

    TimedRuns(juce::AudioBuffer<float> loopedInput, double sampleRate, int blockSizeToUse,
              Process processToTime)
        : input(std::move(loopedInput)), block(input.getNumChannels(), blockSizeToUse),
          process(std::move(processToTime)), rate(sampleRate), blockSize(blockSizeToUse),
          blocksPerRun(static_cast<int>(kSecondsPerRun * sampleRate) / blockSizeToUse)
    {
    }

    /** Processes one run's worth of blocks untimed. */
    void warmUp() { run(); }

    /** Processes about `seconds` of the looped input untimed. */
    void feed(double seconds)
    {
        for (double fed = 0.0; fed < seconds; fed += kSecondsPerRun)
            run();
    }

    /** Processes one run's worth of blocks and returns its real-time factor (seconds of audio per
        second of CPU). */
    double timeOneRun()
    {
        const double start = threadCpuSeconds();
        run();
        const double cpu = threadCpuSeconds() - start;
        return blocksPerRun * blockSize / rate / cpu;
    }

private:
    void run()
    {
        const juce::ScopedNoDenormals noDenormals;
        for (int b = 0; b < blocksPerRun; ++b)
        {
            if (position + blockSize > input.getNumSamples())
                position = 0;
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom(ch, 0, input, ch, position, blockSize);
            position += blockSize;
            process(block);
        }
    }

    juce::AudioBuffer<float> input, block;
    Process process;
    double rate;
    int blockSize, blocksPerRun;
    int position = 0;
};

/** The best real-time factor of each contender, timed in kRuns rounds after one untimed warm-up
    round. Within a round every contender has one run, and the order rotates from round to round, so
    that no contender gains from its place in the run (a machine's speed drifts over seconds). */
inline std::vector<double> interleavedRealTimeFactors(std::vector<TimedRuns>& contenders)
{
    for (auto& contender : contenders)
        contender.warmUp();
    const auto count = contenders.size();
    std::vector<double> best(count, 0.0);
    for (std::size_t round = 0; round < static_cast<std::size_t>(kRuns); ++round)
        for (std::size_t k = 0; k < count; ++k)
        {
            const auto index = (round + k) % count;
            best[index] = std::max(best[index], contenders[index].timeOneRun());
        }
    return best;
}

/** Long enough after a second of noise for every tail to die away at the default settings, and for
    our plug-in to fall asleep. */
inline constexpr double kSilenceBeforeTimingSeconds = 40.0;

/** A contender on digital silence, as on a silent track: process(block) first hears a second of
    noise, then silence until its tail has died away, and only then is timed. */
inline TimedRuns silenceAfterNoise(int numChannels, double sampleRate, int blockSize,
                                   const TimedRuns::Process& process)
{
    TimedRuns(numChannels, sampleRate, blockSize, process).feed(1.0);
    TimedRuns silence(silentSignal(numChannels, sampleRate), sampleRate, blockSize, process);
    silence.feed(kSilenceBeforeTimingSeconds);
    return silence;
}

/** The best real-time factor of process(block) over kRuns timed runs, after one untimed warm-up run. */
inline double realTimeFactor(int numChannels, double sampleRate, int blockSize, TimedRuns::Process process)
{
    std::vector<TimedRuns> contender;
    contender.emplace_back(numChannels, sampleRate, blockSize, std::move(process));
    return interleavedRealTimeFactors(contender).front();
}

/** The key of one measurement in the peer results file: "rate/channels/block". */
inline std::string formatKey(double sampleRate, int numChannels, int blockSize)
{
    return std::to_string(static_cast<int>(sampleRate)) + "/" + std::to_string(numChannels) + "/" +
           std::to_string(blockSize);
}
} // namespace bench
