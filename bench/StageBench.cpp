// Cost of each stage alone, per second of 48 kHz stereo audio processed in 512-sample blocks.
// Speed target of the whole plug-in: more than 150x real time, so each second must take well under
// 6.7 ms in total.

#include "ConcertHall.h"
#include "DravinP1AProcessor.h"
#include "VConsoleEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
// Integer division keeps whole blocks only: 48000 / 512 gives 93, so an iteration runs 47616
// frames, 0.992 s of audio.
constexpr int kBlocksPerSecond = static_cast<int>(kSampleRate) / kBlockSize;

// One block of a sine with amplitude 0.4 plus Gaussian noise. The noise is drawn in double
// whatever Sample is, so a seed gives the same signal in either precision, up to rounding.
template <typename Sample>
std::vector<Sample> programme(unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<Sample> signal(kBlockSize);
    for (int i = 0; i < kBlockSize; ++i)
        signal[i] = static_cast<Sample>(0.4 * std::sin(0.031 * i) + noise(random));
    return signal;
}

/** Reports the time per second of audio and the real-time factor. */
void reportRealTime(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBlocksPerSecond * kBlockSize);
    // An iteration stands for one second of audio, so iterations per measured second are the
    // real-time factor: 300 iterations in 2 s read as 150.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void concertHall(benchmark::State& state)
{
    tolvverb::ConcertHall hall;
    // These controls work out to a decay of about 6.0 s, a shelf gain of -10.8 dB and a shelf
    // corner near 8.2 kHz.
    hall.setDecay(0.476882f);
    hall.setDampGain(0.55f);
    hall.setDampFreq(0.6f);
    const auto left = programme<float>(1), right = programme<float>(2);
    std::vector<float> outLeft(kBlockSize), outRight(kBlockSize);

    // A step of the hall takes two samples per side, hence 256 steps for a block of 512; passing
    // kBlockSize would run past the buffers. The input stays untouched, so no copies are needed.
    for (auto _ : state)
        for (int block = 0; block < kBlocksPerSecond; ++block)
            hall.processPairs(left.data(), right.data(), outLeft.data(), outRight.data(), kBlockSize / 2);
    benchmark::DoNotOptimize(outLeft.data());
    reportRealTime(state);
}

/** Runs `process` on fresh copies of a stereo programme, one second of blocks per iteration. */
template <typename Sample, typename Process>
void benchmarkStereoBlocks(benchmark::State& state, unsigned seed, Process&& process)
{
    const auto left = programme<Sample>(seed), right = programme<Sample>(seed + 1);
    std::vector<Sample> workLeft(kBlockSize), workRight(kBlockSize);

    for (auto _ : state)
        for (int block = 0; block < kBlocksPerSecond; ++block)
        {
            // The stages work in place, so without a new copy each block would process the
            // previous block's output. The copying is part of the measured time.
            workLeft = left;
            workRight = right;
            process(workLeft.data(), workRight.data());
        }
    benchmark::DoNotOptimize(workLeft.data());
    reportRealTime(state);
}

void consoleBlock(benchmark::State& state)
{
    VConsoleEngine console;
    console.prepare(kSampleRate);
    benchmarkStereoBlocks<float>(
        state, 3, [&](float* left, float* right) { console.processBlock(left, right, kBlockSize); });
}

// Uses seeds 3 and 4, as consoleBlock does, so the two results compare the call styles on equal
// input.
void consolePerSample(benchmark::State& state)
{
    VConsoleEngine console;
    console.prepare(kSampleRate);
    const auto left = programme<float>(3), right = programme<float>(4);
    std::vector<float> workLeft(kBlockSize), workRight(kBlockSize);

    for (auto _ : state)
        for (int block = 0; block < kBlocksPerSecond; ++block)
            for (int i = 0; i < kBlockSize; ++i)
            {
                workLeft[i] = static_cast<float>(console.one(left[i], true));
                workRight[i] = static_cast<float>(console.one(right[i], false));
            }
    benchmark::DoNotOptimize(workLeft.data());
    reportRealTime(state);
}

void passiveEq(benchmark::State& state)
{
    DravinP1AProcessor equaliser;
    equaliser.prepare(kSampleRate);
    benchmarkStereoBlocks<double>(
        state, 5, [&](double* left, double* right) { equaliser.processBlock(left, right, kBlockSize); });
}
} // namespace

// In milliseconds, a result of 2 ms means about 500x real time.
BENCHMARK(concertHall)->Unit(benchmark::kMillisecond);
BENCHMARK(consoleBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(consolePerSample)->Unit(benchmark::kMillisecond);
BENCHMARK(passiveEq)->Unit(benchmark::kMillisecond);
