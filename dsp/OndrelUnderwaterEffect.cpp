#include "OndrelUnderwaterEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace
{
// Tested on the bits, so that no compiler setting can optimise the test away; loops of it vectorise.
bool isFinite(float sample) noexcept
{
    constexpr std::uint32_t exponentMask = 0x7f800000u;
    std::uint32_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    return (bits & exponentMask) != exponentMask;
}

// How long the engine can hold a sample before all of it has shown at the output: the space
// section's memories, plus the spread's 20 ms delay and the filters' settling with room to spare.
int longestMemorySamples(double sampleRate)
{
    return SpaceSection::memorySamples(sampleRate) + static_cast<int>(0.05 * sampleRate);
}
} // namespace

bool OndrelUnderwaterEffect::allFinite(const float* samples, int numSamples) noexcept
{
    // A bitwise or of one flag per sample, with no early exit: the compiler vectorises this form,
    // which a logical and of bools defeats.
    std::uint32_t nonFinite = 0;
    for (int i = 0; i < numSamples; ++i)
        nonFinite |= static_cast<std::uint32_t>(!isFinite(samples[i]));
    return nonFinite == 0;
}

void OndrelUnderwaterEffect::replaceNonFinite(float* samples, int numSamples) noexcept
{
    if (allFinite(samples, numSamples))
        return;
    for (int i = 0; i < numSamples; ++i)
        if (!isFinite(samples[i]))
            samples[i] = 0.0f;
}

void OndrelUnderwaterEffect::prepare(const juce::dsp::ProcessSpec& setup)
{
    const double sampleRate = setup.sampleRate;
    numChannels = std::clamp(static_cast<int>(setup.numChannels), 1, kMaxChannels);
    maxBlockSize = std::max(1, static_cast<int>(setup.maximumBlockSize));

    depthFilter.prepare(sampleRate);
    waves.prepare(sampleRate);
    spread.prepare(sampleRate);
    space.prepare(sampleRate, maxBlockSize, numChannels);

    console.prepare(sampleRate);
    equaliser.prepare(sampleRate);

    filteredBuffer.setSize(numChannels, maxBlockSize);
    wavesBuffer.setSize(numChannels, maxBlockSize);
    latencySamples = latencyAt(sampleRate);
    sleepGate.prepare(longestMemorySamples(sampleRate));

    reset();
}

int OndrelUnderwaterEffect::latencyAt(double sampleRate)
{
    // What measureLatency() gives at each rate; LatencyTest checks the table against it.
    struct KnownLatency
    {
        double sampleRate;
        int samples;
    };
    static constexpr KnownLatency kKnownLatencies[] = {{22050.0, 79},  {32000.0, 80}, {44100.0, 81},
                                                       {48000.0, 81},  {88200.0, 83}, {96000.0, 84},
                                                       {176400.0, 87}, {192000.0, 88}};
    for (const auto& known : kKnownLatencies)
        if (known.sampleRate == sampleRate)
            return known.samples;
    return measureLatency(sampleRate);
}

int OndrelUnderwaterEffect::measureLatency(double sampleRate)
{
    // On the shallow setting the waves and the hall add nothing, so the processed signal is the
    // depth filter, the equaliser and the console in series; their own fresh instances hear the
    // impulse, small enough to keep the console's saturation out of play.
    Settings shallow;
    shallow.cutoffHz = DepthFilter::kShallowestCutoffHz;
    shallow.resonance = 0.0f;
    shallow.lfoDepth = 0.0f;

    DepthFilter filter;
    filter.prepare(sampleRate);
    DravinP1AProcessor voicing;
    voicing.prepare(sampleRate);
    VConsoleEngine colour;
    colour.prepare(sampleRate);

    // Far longer than the oversampling filters' delay plus the open filters' rise at 192 kHz.
    std::vector<float> response(1024, 0.0f);
    response[0] = 1.0e-3f;
    float* channels[] = {response.data()};
    filter.process(channels, channels, 1, static_cast<int>(response.size()), shallow);
    voicing.processBlock(response.data(), nullptr, static_cast<int>(response.size()));
    colour.processBlock(response.data(), nullptr, static_cast<int>(response.size()));

    const auto peak = std::max_element(response.begin(), response.end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); });
    return static_cast<int>(peak - response.begin());
}

void OndrelUnderwaterEffect::reset() noexcept
{
    sleepGate.wake();
    depthFilter.reset();
    waves.reset();
    spread.reset();
    space.reset();
    equaliser.reset();
}

void OndrelUnderwaterEffect::restart() noexcept
{
    reset();
    console.clear();
}

double OndrelUnderwaterEffect::getTailSeconds(double hostSampleRate) const noexcept
{
    const double ring =
        WavesResonator::ringSeconds(settings.wavesMode, settings.wavesFeedback, hostSampleRate);
    if (ring == std::numeric_limits<double>::infinity())
        return ring;
    // The ring reaches the hall through the pre-delay, as everything else does.
    const double decay = SpaceSection::tailSeconds(settings.spaceMode, 0.0f);
    const double withPreDelay = SpaceSection::tailSeconds(settings.spaceMode, settings.preDelay);
    return withPreDelay - decay + std::max(decay, ring);
}

void OndrelUnderwaterEffect::process(juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min(buffer.getNumChannels(), numChannels);
    const int numSamples = buffer.getNumSamples();
    if (maxBlockSize == 0 || channels < 1)
        return;

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        float* part[kMaxChannels] = {};
        for (int ch = 0; ch < channels; ++ch)
            part[ch] = buffer.getWritePointer(ch, start);
        processPart(part, channels, std::min(maxBlockSize, numSamples - start));
    }
}

void OndrelUnderwaterEffect::rest(int numSamples) noexcept
{
    if (maxBlockSize == 0 || numSamples < 1)
        return;
    if (!sleepGate.isAsleep())
        fallAsleep();
    letTimePass(numSamples);
}

void OndrelUnderwaterEffect::processPart(float* const* channels, int numProcessed, int numSamples) noexcept
{
    const bool inputIsSilent = SleepGate::isBelowFloor(channels, numProcessed, numSamples);
    const bool restful = mayRest();
    if (sleepGate.isAsleep())
    {
        if (inputIsSilent && restful)
        {
            letTimePass(numSamples);
            for (int ch = 0; ch < numProcessed; ++ch)
                juce::FloatVectorOperations::clear(channels[ch], numSamples);
            return;
        }
        sleepGate.wake();
    }

    computePart(channels, numProcessed, numSamples);

    const bool quiet = inputIsSilent && restful && gaveOutOnlySilence(channels, numProcessed, numSamples);
    if (sleepGate.countQuietPart(quiet, numSamples))
        fallAsleep();
}

bool OndrelUnderwaterEffect::mayRest() const noexcept
{
    // A resonator that rings on by itself may do so from a state below the floor; it never sleeps.
    return sleepAllowed && !WavesResonator::sustains(settings.wavesFeedback);
}

bool OndrelUnderwaterEffect::gaveOutOnlySilence(float* const* channels, int numProcessed,
                                                int numSamples) const noexcept
{
    // The reverb before its wet scaling too, and the resonator's memories: at a wet setting or a
    // waves depth of 0 the hall or the resonator may still ring on unheard, until turning the
    // setting up makes it heard.
    const float* reverb[kMaxChannels] = {};
    for (int ch = 0; ch < numProcessed; ++ch)
        reverb[ch] = space.getReverb(ch);
    return SleepGate::isBelowFloor(channels, numProcessed, numSamples) &&
           SleepGate::isBelowFloor(reverb, numProcessed, numSamples) &&
           waves.holdsLessThan(SleepGate::kFloor, numProcessed);
}

void OndrelUnderwaterEffect::fallAsleep() noexcept
{
    // Everything the stages hold is below the floor by now: dropping it changes nothing that could
    // be heard, and the next wake starts from silence, as the computed stream would have reached it.
    // The console's few milliseconds of memory stay, below the floor as well. The settings' glides and
    // crossfades are no memory of the signal: they move on while asleep, as they would have.
    sleepGate.sleep();
    depthFilter.clearMemories();
    waves.clearMemories();
    spread.clearMemories();
    space.silence();
    equaliser.reset();
}

void OndrelUnderwaterEffect::letTimePass(int numSamples) noexcept
{
    depthFilter.rest(numSamples, settings);
    waves.rest(numSamples, settings);
    spread.rest(numSamples, settings);
    space.rest(numSamples, settings);
}

void OndrelUnderwaterEffect::computePart(float* const* channels, int numProcessed, int numSamples) noexcept
{
    float* filtered[kMaxChannels] = {};
    float* waved[kMaxChannels] = {};
    for (int ch = 0; ch < numProcessed; ++ch)
    {
        filtered[ch] = filteredBuffer.getWritePointer(ch);
        waved[ch] = wavesBuffer.getWritePointer(ch);
    }

    runDirectPath(channels, filtered, waved, numProcessed, numSamples);

    equalise(filtered, numProcessed, numSamples);
    for (int ch = 0; ch < numProcessed; ++ch)
        juce::FloatVectorOperations::add(waved[ch], filtered[ch], numSamples);

    space.process(waved, channels, numProcessed, numSamples, settings);
    recoverFromNonFiniteState(channels, numProcessed, numSamples);

    // On a mono bus the console's second channel runs on a copy of channel 0 and is thrown away, so
    // that both of its channel states advance as they would on a stereo bus.
    console.processBlock(channels[0], numProcessed > 1 ? channels[1] : nullptr, numSamples);
}

void OndrelUnderwaterEffect::recoverFromNonFiniteState(float* const* channels, int numProcessed,
                                                       int numSamples) noexcept
{
    // Every stage before the console is recursive or feeds one, so poisoned state shows in the sum
    // here; the console would hide it by turning NaN into 0.
    bool finite = true;
    for (int ch = 0; ch < numProcessed; ++ch)
        finite &= allFinite(channels[ch], numSamples);
    if (finite)
        return;

    for (int ch = 0; ch < numProcessed; ++ch)
        replaceNonFinite(channels[ch], numSamples);
    reset();
}

void OndrelUnderwaterEffect::runDirectPath(float* const* channels, float* const* filtered,
                                           float* const* waved, int numProcessed, int numSamples) noexcept
{
    depthFilter.beginBlock(settings);
    waves.beginBlock(settings);
    spread.beginBlock(settings);

    for (int offset = 0; offset < numSamples; offset += kChunk)
    {
        const int count = std::min(kChunk, numSamples - offset);
        depthFilter.beginChunk(count, settings);
        waves.beginChunk(count);
        switch (numProcessed)
        {
        case 1:
            runDirectChunkFor<1>(channels, filtered, waved, numProcessed, offset, count);
            break;
        case 2:
            runDirectChunkFor<2>(channels, filtered, waved, numProcessed, offset, count);
            break;
        default:
            runDirectChunkFor<0>(channels, filtered, waved, numProcessed, offset, count);
            break;
        }
        depthFilter.crossfadeSlope(channels, filtered, numProcessed, offset, count);
    }
}

template <int NumChannels>
void OndrelUnderwaterEffect::runDirectChunkFor(float* const* channels, float* const* filtered,
                                               float* const* waved, int numProcessed, int offset,
                                               int count) noexcept
{
    // A stereo pair runs its filters side by side in lanes; other layouts run channel by channel.
    const auto run = [&](auto stages)
    {
        constexpr int numStages = decltype(stages)::value;
        if constexpr (NumChannels == 2)
            runStereoDirectChunk<numStages>(channels, filtered, waved, offset, count);
        else
            runDirectChunk<numStages, NumChannels>(channels, filtered, waved, numProcessed, offset, count);
    };
    switch (depthFilter.getNumActiveStages())
    {
    case 1:
        run(std::integral_constant<int, 1>{});
        break;
    case 2:
        run(std::integral_constant<int, 2>{});
        break;
    default:
        run(std::integral_constant<int, 4>{});
        break;
    }
}

namespace
{
/** Four filters side by side in one vector register, one per lane; see TptFilter::step. */
using FilterLanes = float __attribute__((vector_size(4 * sizeof(float))));

/** A step of four filters, each lane with the coefficients of its own: lanes 0 and 1 take `pair`,
    lanes 2 and 3 take `other`. */
TptFilter::StepOutputs<FilterLanes> stepLanes(FilterLanes input, FilterLanes& s1, FilterLanes& s2,
                                              const TptFilter::Coefficients& pair,
                                              const TptFilter::Coefficients& other) noexcept
{
    return TptFilter::step(input, s1, s2, FilterLanes{pair.g, pair.g, other.g, other.g},
                           FilterLanes{pair.h, pair.h, other.h, other.h},
                           FilterLanes{pair.gPlusR2, pair.gPlusR2, other.gPlusR2, other.gPlusR2});
}
} // namespace

template <int NumDepthStages>
void OndrelUnderwaterEffect::runStereoDirectChunk(float* const* channels, float* const* filtered,
                                                  float* const* waved, int offset, int count) noexcept
{
    // The recursions of a stereo frame run four at a time, each in a lane of its own with the
    // arithmetic of its scalar step: the depth filter's first stage of both channels beside the waves
    // resonator of both, then its second stage beside the spread's mid high-pass; its last two stages,
    // when it runs four, follow as scalar steps. The spread's delay and mix follow over the chunk.
    auto depth = depthFilter.getMemories();
    auto wave = waves.getMemories();
    TptFilter& midHighPass = spread.getMidHighPass();
    const auto mid = midHighPass.getMemories(0);
    const auto waveCoefficients = waves.getCoefficients();
    const auto midCoefficients = midHighPass.getCoefficients();

    FilterLanes s1[2] = {{depth.s1[0][0], depth.s1[0][1], wave.s1[0], wave.s1[1]},
                         {depth.s1[1][0], depth.s1[1][1], mid[0], 0.0f}};
    FilterLanes s2[2] = {{depth.s2[0][0], depth.s2[0][1], wave.s2[0], wave.s2[1]},
                         {depth.s2[1][0], depth.s2[1][1], mid[1], 0.0f}};
    float fedBack[2] = {wave.fedBack[0], wave.fedBack[1]};
    float highPassedMid[kChunk];

    const float* const inL = channels[0] + offset;
    const float* const inR = channels[1] + offset;
    float* const wavedL = waved[0] + offset;
    float* const wavedR = waved[1] + offset;
    for (int i = 0; i < count; ++i)
    {
        const float x[2] = {inL[i], inR[i]};

        // The resonator's input is recirculated + input; the depth filter's lanes add -0, which
        // leaves every input as it is.
        const auto first = stepLanes(
            FilterLanes{x[0], x[1], x[0], x[1]} +
                FilterLanes{-0.0f, -0.0f, waves.recirculated(fedBack[0]), waves.recirculated(fedBack[1])},
            s1[0], s2[0], depthFilter.getStageCoefficients(i, NumDepthStages == 1), waveCoefficients);
        fedBack[0] = first.bandpass[2];
        fedBack[1] = first.bandpass[3];
        const float modulation = waves.getModulation(i);
        wavedL[i] = fedBack[0] * modulation;
        wavedR[i] = fedBack[1] * modulation;

        float y[2] = {first.lowpass[0], first.lowpass[1]};
        const auto second = stepLanes(
            FilterLanes{NumDepthStages > 1 ? y[0] : 0.0f, NumDepthStages > 1 ? y[1] : 0.0f,
                        (wavedL[i] + wavedR[i]) * 0.5f, 0.0f},
            s1[1], s2[1], depthFilter.getStageCoefficients(i, NumDepthStages == 2), midCoefficients);
        highPassedMid[i] = second.highpass[2];
        if constexpr (NumDepthStages > 1)
        {
            y[0] = second.lowpass[0];
            y[1] = second.lowpass[1];
        }
        if constexpr (NumDepthStages == 4)
        {
            // The third and fourth stages each take the stage before's output of the same sample,
            // so they run as the scalar filter does.
            for (int k = 2; k < 4; ++k)
            {
                const auto c = depthFilter.getStageCoefficients(i, k == 3);
                for (int ch = 0; ch < 2; ++ch)
                    y[ch] =
                        TptFilter::step(y[ch], depth.s1[k][ch], depth.s2[k][ch], c.g, c.h, c.gPlusR2).lowpass;
            }
        }
        filtered[0][offset + i] = y[0];
        filtered[1][offset + i] = y[1];
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        depth.s1[0][ch] = s1[0][ch];
        depth.s2[0][ch] = s2[0][ch];
        wave.s1[ch] = s1[0][2 + ch];
        wave.s2[ch] = s2[0][2 + ch];
        wave.fedBack[ch] = fedBack[ch];
        if constexpr (NumDepthStages > 1)
        {
            depth.s1[1][ch] = s1[1][ch];
            depth.s2[1][ch] = s2[1][ch];
        }
    }
    depthFilter.setMemories(depth);
    waves.setMemories(wave);

    midHighPass.setMemories(0, {s1[1][2], s2[1][2]});
    spread.mixChunk(highPassedMid, wavedL, wavedR, count);
}

template <int NumDepthStages, int NumChannels>
void OndrelUnderwaterEffect::runDirectChunk(float* const* channels, float* const* filtered,
                                            float* const* waved, int numProcessed, int offset,
                                            int count) noexcept
{
    // The memories live in locals for the chunk, so that they stay in registers across the stores.
    auto depthMemories = depthFilter.getMemories();
    auto wavesMemories = waves.getMemories();
    for (int i = 0; i < count; ++i)
    {
        const int n = offset + i;
        depthFilter.filterFrame<NumDepthStages, NumChannels>(depthMemories, i, channels, filtered, n,
                                                             numProcessed);
        waves.resonateFrame<NumChannels>(wavesMemories, i, channels, waved, n, numProcessed);
        if (numProcessed > 1)
            spread.spreadFrame(waved[0][n], waved[1][n]);
    }
    depthFilter.setMemories(depthMemories);
    waves.setMemories(wavesMemories);
}

void OndrelUnderwaterEffect::equalise(float* const* filtered, int numProcessed, int numSamples) noexcept
{
    equaliser.processBlock(filtered[0], numProcessed > 1 ? filtered[1] : nullptr, numSamples);
}
