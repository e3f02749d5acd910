/*
 * Feeds noise and silence through the whole plug-in, and through its recirculating stages alone,
 * to check what comes out: spectrum, level, decay and finiteness. The whole-plug-in renders attach
 * a ProcessorDriver to a processor, set parameters, then push 512-sample blocks and look at each
 * block or at the collected left channel. The spectrum and RMS helpers turn such a recording into
 * ratios, so thresholds are in decibels rather than absolute levels. The table of parameter
 * extremes feeds both the one-at-a-time sweep and the random corners. Tail tests compare the
 * length the processor reports with the constants of the reverb or with the rendered decay.
 */
#include "EngineTestSupport.h"
#include "ParameterIDs.h"
#include "ProcessorDriver.h"
#include "DepthFilter.h"
#include "SpaceSection.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** Energy of the left channel per frequency band, from averaged Hann-windowed spectra. */
class Spectrum
{
public:
    // Adds up the power of 4096-sample frames that overlap by half. The sum is not divided by the
    // number of frames, so only ratios between bands mean anything. Samples after the last whole
    // frame are dropped, and a signal shorter than one frame leaves every band at zero.
    explicit Spectrum(const std::vector<float>& signal)
    {
        constexpr int kOrder = 12, kSize = 1 << kOrder;
        juce::dsp::FFT fft(kOrder);
        juce::dsp::WindowingFunction<float> window(kSize, juce::dsp::WindowingFunction<float>::hann);
        power.assign(kSize / 2, 0.0);
        // The transform works in place and needs room for twice its size, although only the first
        // half carries input.
        std::vector<float> frame(2 * kSize);
        for (size_t start = 0; start + kSize <= signal.size(); start += kSize / 2)
        {
            // The previous transform left its results here, and the copy below refills only the
            // first half.
            std::fill(frame.begin(), frame.end(), 0.0f);
            std::copy(signal.begin() + static_cast<long>(start),
                      signal.begin() + static_cast<long>(start) + kSize, frame.begin());
            window.multiplyWithWindowingTable(frame.data(), kSize);
            fft.performFrequencyOnlyForwardTransform(frame.data());
            for (int bin = 0; bin < kSize / 2; ++bin)
                power[static_cast<size_t>(bin)] +=
                    static_cast<double>(frame[static_cast<size_t>(bin)]) * frame[static_cast<size_t>(bin)];
        }
        // Each bin is 48000 / 4096, about 11.7 Hz wide. This holds only for signals rendered at
        // kRate.
        binHz = kRate / kSize;
    }

    /** Energy between two frequencies. */
    double band(double lowHz, double highHz) const
    {
        double sum = 0.0;
        // Starting at bin 1 leaves any DC offset out of the totals. The upper limit is exclusive,
        // so neighbouring bands never count the same bin twice.
        for (size_t bin = 1; bin < power.size(); ++bin)
            if (bin * binHz >= lowHz && bin * binHz < highHz)
                sum += power[bin];
        return sum;
    }

private:
    std::vector<double> power;
    double binHz = 0.0;
};

// Takes a ratio of energies, hence the factor 10: 0.01 gives -20 dB. Ratios of amplitudes, such as
// RMS values, use 20 at their own call sites.
double decibels(double ratio)
{
    return 10.0 * std::log10(ratio);
}

/** Renders noise then silence through a plug-in with default settings; returns the left channel. */
std::vector<float> renderDefaults(int noiseBlocks, int silentBlocks)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver host(processor, kRate, kBlock);
    std::vector<float> left;
    for (int b = 0; b < noiseBlocks + silentBlocks; ++b)
    {
        const auto& block = host.processNoise(b < noiseBlocks ? 0.5f : 0.0f);
        left.insert(left.end(), block.getReadPointer(0), block.getReadPointer(0) + kBlock);
    }
    return left;
}

// Sums in double so that long recordings lose little precision. numSamples must be positive, as 0
// would divide zero by zero and give NaN.
double rmsOf(const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / numSamples);
}

// What the defaults must sound like: the treble gone (white noise in, almost nothing above 2 kHz out),
// a resonance at the waves' 350 Hz standing out from its neighbourhood, and a reverb tail that is
// still clearly there half a second to a second after the input stops.
TEST(UnderwaterSound, DefaultsAreMuffledResonantAndReverberant)
{
    // Three seconds are 144000 samples, cut down to 281 whole blocks. The render uses the same
    // count again for the silence, which leaves enough material for the tail window below.
    const int noiseBlocks = static_cast<int>(3.0 * kRate) / kBlock;
    const auto output = renderDefaults(noiseBlocks, noiseBlocks);
    const int stop = noiseBlocks * kBlock;
    // Leaving out the first third, about one second, keeps the build-up of the resonator and the
    // reverb out of the measurement.
    const std::vector<float> steady(output.begin() + stop / 3, output.begin() + stop);
    const Spectrum spectrum(steady);

    const double total = spectrum.band(0.0, kRate / 2);
    EXPECT_LT(decibels(spectrum.band(2000.0, 20000.0) / total), -20.0); // white noise: about -1 dB

    // Measures a band of 10 % either side of the frequency. The band widens in proportion to the
    // frequency, so dividing by hz makes the levels comparable; the constant factor 0.2 cancels
    // out. For 350 Hz the band runs from 315 to 385 Hz and holds six bins, and it overlaps neither
    // the 250 Hz nor the 500 Hz band.
    auto density = [&](double hz) { return decibels(spectrum.band(hz * 0.9, hz * 1.1) / hz); };
    EXPECT_GT(density(350.0), density(250.0) + 3.0);
    EXPECT_GT(density(350.0), density(500.0) + 3.0);

    const double during = rmsOf(steady.data(), static_cast<int>(steady.size()));
    const double after =
        rmsOf(output.data() + stop + static_cast<int>(0.5 * kRate), static_cast<int>(0.5 * kRate));
    EXPECT_GT(20.0 * std::log10(after / during), -30.0);
}

// Index 2 is the space mode the processor starts in, and index 5 the one set afterwards. The
// pre-delay parameter is in milliseconds, so 250 adds 0.25 s. The inner scope ends the first
// driver before a second one prepares the same processor at 96 kHz; the mode and pre-delay set
// earlier must still apply there, as they are not set again.
TEST(UnderwaterSound, ReportedTailIsTheReverbsDecayForTheModePlusPreDelayAtEveryRate)
{
    TLOndrelUnderwaterEffectAudioProcessor processor;
    {
        ProcessorDriver host(processor, kRate, kBlock);
        EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), SpaceSection::kMeasuredDecay60dBSeconds[2]);
        host.set(spaceModeID, 5.0f);
        host.set(preDelayID, 250.0f);
        EXPECT_NEAR(processor.getTailLengthSeconds(), SpaceSection::kMeasuredDecay60dBSeconds[5] + 0.25,
                    1.0e-6);
    }
    ProcessorDriver at96k(processor, 2.0 * kRate, kBlock);
    EXPECT_NEAR(processor.getTailLengthSeconds(), SpaceSection::kMeasuredDecay60dBSeconds[5] + 0.25, 1.0e-6);
}

/** Every value a parameter's extremes and choices can take. */
struct ParameterExtremes
{
    // Points at the ID constant rather than copying it, so the string must outlive the table.
    const juce::String* id;
    std::vector<float> values;
};

// Continuous parameters contribute the two ends of their range, choices every index. Both sweeps
// below read only this table, so a parameter left out of it is not swept.
std::vector<ParameterExtremes> everyExtreme()
{
    return {{&onID, {0.0f, 1.0f}},
            {&inputID, {-24.0f, 24.0f}},
            {&mixID, {0.0f, 100.0f}},
            {&outputID, {-24.0f, 24.0f}},
            {&wavesModeID, {0.0f, 1.0f, 2.0f, 3.0f}},
            {&wavesRateID, {0.01f, 20.0f}},
            {&wavesDepthID, {0.0f, 100.0f}},
            {&wavesFeedbackID, {0.0f, 100.0f}},
            {&wavesSpreadID, {0.0f, 100.0f}},
            {&depthID, {0.0f, 100.0f}},
            {&resonanceID, {0.0f, 100.0f}},
            {&slopeID, {0.0f, 1.0f, 2.0f}},
            {&lfoShapeID, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
            {&lfoRateID, {0.01f, 20.0f}},
            {&lfoDepthID, {0.0f, 100.0f}},
            {&spaceModeID, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}},
            {&preDelayID, {0.0f, 250.0f}},
            {&dampID, {0.0f, 100.0f}},
            {&toneID, {-100.0f, 100.0f}},
            {&wetID, {0.0f, 100.0f}}};
}

using Setting = std::pair<juce::String, float>;

/** Full-scale noise, then silence, through the whole plug-in; every sample must be finite and within
    what the gains allow: the console caps the processed path near 0.56, times the output gain, and
    the dry share and the bypass add at most the input times the gains. */
void expectFiniteAndBounded(const std::vector<Setting>& settings, const std::string& description)
{
    // A fresh processor for each call keeps reverb tails and earlier settings from leaking into
    // the next case.
    TLOndrelUnderwaterEffectAudioProcessor processor;
    ProcessorDriver host(processor, kRate, kBlock);
    for (const auto& [id, value] : settings)
        host.set(id, value);

    auto* apvts = &processor.apvts;
    // The bound is worked out from the values the processor holds, so it also covers parameters
    // that the case leaves at their defaults.
    const auto raw = [apvts](const juce::String& id) { return apvts->getRawParameterValue(id)->load(); };
    // With -24 dB as the floor, the lowest setting means a gain of exactly 0 rather than 0.063.
    // The highest, +24 dB, gives about 15.85.
    const float inGain = juce::Decibels::decibelsToGain(raw(inputID), -24.0f);
    const float outGain = juce::Decibels::decibelsToGain(raw(outputID), -24.0f);
    const float mix = raw(mixID) / 100.0f;
    // With both gains at +24 dB and mix 0 the bound is 15.85 * 15.85 + 1, about 252; with mix 100
    // it is 15.85 * 0.6 + 1, about 10.5. The added 1 leaves room for full-scale input when the
    // gains are at zero.
    const float bound = (1.0f - mix) * inGain * outGain + mix * outGain * 0.6f + 1.0f;

    // This comes to 140 blocks, of which the first 93 carry noise and the other 47 silence, so the
    // decay is checked too.
    const int blocks = static_cast<int>(1.5 * kRate) / kBlock;
    for (int b = 0; b < blocks; ++b)
    {
        const auto& block = host.processNoise(b < blocks * 2 / 3 ? 1.0f : 0.0f);
        // A failed ASSERT returns from this helper only, so the calling test still goes on to its
        // next setting.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LE(engine_test::peakOrInfinity(block.getReadPointer(ch), kBlock), bound)
                << description << ", block " << b << ", channel " << ch;
    }
}

TEST(UnderwaterSound, EveryChoiceOfEveryParameterStaysFiniteAndBounded)
{
    // Changes one parameter at a time and leaves the others at their defaults, so a failure names
    // its cause directly.
    for (const auto& parameter : everyExtreme())
        for (const float value : parameter.values)
            expectFiniteAndBounded({{*parameter.id, value}},
                                   parameter.id->toStdString() + " = " + std::to_string(value));
}

TEST(UnderwaterSound, RandomCornersOfTheParameterSpaceStayFiniteAndBounded)
{
    // The fixed seed repeats the same 40 combinations in every run. The draws follow the order of
    // the table, so adding, removing or reordering entries there changes the combinations.
    juce::Random random(77);
    const auto extremes = everyExtreme();
    for (int combination = 0; combination < 40; ++combination)
    {
        std::vector<Setting> settings;
        std::string description = "combination " + std::to_string(combination) + ":";
        for (const auto& parameter : extremes)
        {
            const float value =
                parameter
                    .values[static_cast<size_t>(random.nextInt(static_cast<int>(parameter.values.size())))];
            settings.emplace_back(*parameter.id, value);
            description += " " + parameter.id->toStdString() + "=" + std::to_string(value);
        }
        expectFiniteAndBounded(settings, description);
    }

    // The hottest corner: every gain up, every recursion at its strongest.
    expectFiniteAndBounded({{inputID, 24.0f},
                            {outputID, 24.0f},
                            {wavesFeedbackID, 100.0f},
                            {wavesDepthID, 100.0f},
                            {resonanceID, 100.0f},
                            {slopeID, 2.0f},
                            {depthID, 0.0f},
                            {lfoDepthID, 100.0f},
                            {lfoRateID, 20.0f},
                            {lfoShapeID, 3.0f},
                            {spaceModeID, 5.0f},
                            {dampID, 0.0f},
                            {toneID, 100.0f},
                            {wetID, 100.0f},
                            {wavesSpreadID, 100.0f}},
                           "hottest corner");
}

// The console would turn a runaway or NaN inside the engine into a bounded, finite output, so the
// stages that recirculate are also checked alone at their extremes.
TEST(UnderwaterSound, RecirculatingStagesStayFiniteAtTheirExtremes)
{
    constexpr int kTotal = static_cast<int>(kRate);
    // An amplitude of 16 is about +24 dB, roughly what full-scale input becomes at the highest
    // input gain.
    const auto loud = engine_test::noiseBuffer(2, kTotal, 16.0f);

    for (int slope = 0; slope <= 2; ++slope)
        for (int shape = 0; shape <= 4; ++shape)
            for (const float cutoffHz : {20.0f, 14000.0f})
            {
                EngineSettings s;
                s.slope = slope;
                s.lfoShape = shape;
                s.cutoffHz = cutoffHz;
                s.resonance = 100.0f;
                s.lfoRate = 20.0f;
                s.lfoDepth = 100.0f;
                // A new filter for each combination starts from clean state, so one combination
                // that blows up cannot fail the ones after it.
                DepthFilter filter;
                filter.prepare(kRate);
                juce::AudioBuffer<float> output(2, kTotal);
                filter.process(loud.getArrayOfReadPointers(), output.getArrayOfWritePointers(), 2, kTotal, s);
                // The limit of 1000 is about 62 times the input amplitude. It is there to catch
                // growth without end, not to specify a level.
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_LT(engine_test::peakOrInfinity(output.getReadPointer(ch), kTotal), 1000.0f)
                        << "slope " << slope << ", shape " << shape << ", cutoff " << cutoffHz;
            }

    for (int mode = 0; mode < SpaceSection::kNumModes; ++mode)
        for (const float damp : {0.0f, 100.0f})
        {
            EngineSettings s;
            s.spaceMode = mode;
            s.damp = damp;
            s.preDelay = 250.0f;
            s.tone = 100.0f;
            s.wet = 100.0f;
            SpaceSection section;
            section.prepare(kRate, 1024, 2);
            juce::AudioBuffer<float> output(2, 1024);
            float peak = 0.0f;
            // Only whole blocks of the prepared size are processed: 46 of them, which leaves the
            // last 896 samples of the noise unused.
            for (int start = 0; start + 1024 <= kTotal; start += 1024)
            {
                const float* direct[2] = {loud.getReadPointer(0, start), loud.getReadPointer(1, start)};
                section.process(direct, output.getArrayOfWritePointers(), 2, 1024, s);
                // The peak comes from the reverb signal itself rather than from the section's
                // output, and has to be read after every call to cover the whole run.
                for (int ch = 0; ch < 2; ++ch)
                    peak = std::max(peak, engine_test::peakOrInfinity(section.getReverb(ch), 1024));
            }
            EXPECT_LT(peak, 1000.0f) << "mode " << mode << ", damp " << damp;
        }
}

/** Renders a second of noise, then silence, through a plug-in, in whole blocks up to at least
    1 + silentSeconds seconds; returns the left channel. */
std::vector<float> renderBurst(TLOndrelUnderwaterEffectAudioProcessor& processor, double silentSeconds)
{
    // The driver is created here, after the caller has set the parameters. The burst is 93 whole
    // blocks, 8 ms short of a second, while the total is rounded up so that callers can index up
    // to 1 + silentSeconds. silentSeconds must be finite, which is why an infinite tail is
    // replaced by 30 s below.
    ProcessorDriver host(processor, kRate, kBlock);
    const int burstBlocks = static_cast<int>(kRate) / kBlock;
    const int totalBlocks = static_cast<int>(std::ceil((1.0 + silentSeconds) * kRate / kBlock));
    std::vector<float> left;
    for (int b = 0; b < totalBlocks; ++b)
    {
        const auto& block = host.processNoise(b < burstBlocks ? 0.5f : 0.0f);
        left.insert(left.end(), block.getReadPointer(0), block.getReadPointer(0) + kBlock);
    }
    return left;
}

// From a waves loop gain of 1 on (feedback about 52.6 %), the resonator rings on by itself: the tail is
// infinite, so that hosts never cut the ring off. Just below, the ring dies within the reported tail,
// which then is the ring's rather than the (shorter) reverb's.
TEST(UnderwaterSound, ReportedTailIsInfiniteExactlyWhileTheWavesRingOnByThemselves)
{
    struct Case
    {
        float feedback;
        int wavesMode;
        bool endless;
    };
    for (const auto& c :
         {Case{52.0f, 0, false}, Case{52.0f, 2, false}, Case{53.0f, 0, true}, Case{53.0f, 2, true}})
    {
        TLOndrelUnderwaterEffectAudioProcessor processor;
        // The tail is queried before any driver exists, so the processor is told its rate
        // directly.
        processor.setRateAndBufferSizeDetails(kRate, kBlock);
        // Parameters take normalised values, hence the conversion from real units. Space mode 0
        // with a short pre-delay keeps the reverb's share of the tail small, so the ring decides
        // the result.
        for (const auto& [id, value] : {std::pair{wavesFeedbackID, c.feedback},
                                        {wavesModeID, float(c.wavesMode)},
                                        {wavesDepthID, 100.0f},
                                        {spaceModeID, 0.0f},
                                        {preDelayID, 40.0f}})
            processor.apvts.getParameter(id)->setValueNotifyingHost(
                processor.apvts.getParameter(id)->convertTo0to1(value));

        const double tail = processor.getTailLengthSeconds();
        const auto description =
            "feedback " + std::to_string(c.feedback) + ", mode " + std::to_string(c.wavesMode);
        EXPECT_EQ(std::isinf(tail), c.endless) << description;

        const auto output = renderBurst(processor, c.endless ? 30.0 : tail);
        const float burstPeak = 0.5f;
        // The 100 ms window ends where the reported tail ends, counted from one second after the
        // start, or 30 s after that point for an endless ring.
        const int end = static_cast<int>((1.0 + (c.endless ? 30.0 : tail)) * kRate);
        const int window = static_cast<int>(0.1 * kRate);
        const auto last = juce::FloatVectorOperations::findMinAndMax(output.data() + end - window, window);
        // The larger of the negated minimum and the maximum is the absolute peak. Complete silence
        // gives minus infinity, which passes the decay check and fails the ringing one.
        const double level = 20.0 * std::log10(std::max(-last.getStart(), last.getEnd()) / burstPeak);
        if (c.endless)
            EXPECT_GT(level, -30.0) << description << ", 30 s after the burst";
        else
            EXPECT_LT(level, -60.0) << description << ", at the end of the reported " << tail << " s";
    }

    // The threshold lies where the loop gain reaches 1, between the two cases above.
    TLOndrelUnderwaterEffectAudioProcessor processor;
    auto* feedback = processor.apvts.getParameter(wavesFeedbackID);
    // With 95 % of the output fed back and a band-pass gain of 2 at resonance, the loop gain is
    // 0.526 * 0.95 * 2 = 0.9994 here and 1.00035 at 52.65 %, so the two values sit just either
    // side of 1.
    feedback->setValueNotifyingHost(feedback->convertTo0to1(52.6f));
    EXPECT_FALSE(std::isinf(processor.getTailLengthSeconds()));
    feedback->setValueNotifyingHost(feedback->convertTo0to1(52.65f));
    EXPECT_TRUE(std::isinf(processor.getTailLengthSeconds()));
}

// One NaN or infinity from an upstream plug-in must neither silence the effect for good nor reach the
// output: such samples count as silence.
TEST(UnderwaterSound, NonFiniteInputSamplesCountAsSilence)
{
    // Two seconds beyond the mode's tail put the final second, which is compared at the end, more
    // than a full tail after the last bad sample.
    const int tail = static_cast<int>(SpaceSection::tailSeconds(0, 0.0f) * kRate);
    const int blocks = (tail + 2 * static_cast<int>(kRate)) / kBlock;
    std::vector<float> left[2];
    for (const bool poison : {false, true})
    {
        TLOndrelUnderwaterEffectAudioProcessor processor;
        ProcessorDriver host(processor, kRate, kBlock);
        host.set(spaceModeID, 0.0f);
        // This lies below the feedback at which the resonator rings on, so the traces of the
        // replaced samples can die away before the comparison.
        host.set(wavesFeedbackID, 45.0f);
        for (int b = 0; b < blocks; ++b)
        {
            // Both runs ask for the same noise in block b, since the comparison needs equal input
            // apart from the bad samples.
            const auto input = engine_test::noise(kBlock, 0.3f, b);
            for (int ch = 0; ch < 2; ++ch)
                host.getBlock().copyFrom(ch, 0, input.data(), kBlock);
            if (poison && b < 20 && b % 3 == 0)
            {
                // Blocks 0, 3, 6 and so on up to 18 are hit, with the two channels swapping roles
                // each time. Block 0 gets NaN in the first left sample and minus infinity in the
                // last right one, so both block edges are covered; block 3 gets NaN at right
                // sample 21 and plus infinity at left sample 508.
                host.getBlock().setSample(b % 2, b * 7, NAN);
                host.getBlock().setSample(1 - b % 2, kBlock - 1 - b, b % 2 ? INFINITY : -INFINITY);
            }
            const auto& output = host.process();
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_LT(engine_test::peakOrInfinity(output.getReadPointer(ch), kBlock), 100.0f)
                    << "block " << b;
            left[poison].insert(left[poison].end(), output.getReadPointer(0),
                                output.getReadPointer(0) + kBlock);
        }
    }

    const int window = static_cast<int>(kRate);
    const auto start = static_cast<int>(left[0].size()) - window;
    // The runs need not match exactly, because the bad samples changed the early input. Levels
    // within 1 dB show that the effect has recovered.
    const double ratio = rmsOf(left[1].data() + start, window) / rmsOf(left[0].data() + start, window);
    EXPECT_NEAR(20.0 * std::log10(ratio), 0.0, 1.0);
}
} // namespace
