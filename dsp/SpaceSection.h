#pragma once

#include "ConcertHall.h"
#include "EngineSettings.h"
#include "LinearDelayLine.h"
#include "SettingGlide.h"
#include "SwitchCrossfade.h"
#include "TptFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/**
    The reverb path: pre-delay, the concert hall, the tone low-pass, and the sum of the reverb,
    scaled by the wet setting, with the direct signal.

    The hall works on pairs of samples; this section cuts host blocks of any length into pairs,
    carrying one odd input sample and one spare output sample across block boundaries, so the reverb
    is the same however the host splits its stream, at a constant latency of one sample. The hall
    hears channels 0 and 1 (channel 0 twice on a mono bus); further channels pass the pre-delay and
    the tone filter without reverb.
*/
class SpaceSection
{
public:
    static constexpr int kMaxChannels = TptFilter::kMaxChannels;
    static constexpr int kNumModes = 6;

    /** The design decay time of each reverb mode, "Short" to "Extra Long", in seconds. */
    static constexpr float kTailSeconds[kNumModes] = {2.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f};

    /** How long the reverb of each mode, measured at 48 kHz with the least damping, takes to fall by
        60 dB after an impulse (at other rates within a few percent). The hall's low band decays 1.5 times
       slower than the design time. SpaceSectionTest measures the hall again and checks this table against it.
     */
    static constexpr double kMeasuredDecay60dBSeconds[kNumModes] = {3.304,  6.475,  9.713,
                                                                    12.947, 19.459, 25.991};

    /** The longest pre-delay, in seconds. */
    static constexpr double kMaxPreDelaySeconds = 0.25;

    /** Allocates the hall's memories. */
    SpaceSection() = default;

    /** Sizes the pre-delay and the hall's work memory (allocates) and clears all state. */
    void prepare(double newSampleRate, int maxBlockSize, int numChannels);

    /** Silences the pre-delay, the hall and the tone filter; the first block after it sets the hall's
        decay and damping afresh. */
    void reset() noexcept;

    /** Silences the pre-delay, the hall and the tone filter, but keeps the hall's settings, the
        glides of the others and how it pairs the stream's samples, so that the stream goes on as if
        silence had been processed. */
    void silence() noexcept;

    /** Lets numSamples samples of silence go by without running the hall, after silence(): only the
        pairing of the samples and the settings' glides move on, as processing them would move them. */
    void rest(int numSamples, const EngineSettings& settings) noexcept;

    /** The most samples the section holds a sample before its reverb has given all of it out: the
        longest pre-delay and the hall's memories. */
    static int memorySamples(double sampleRate) noexcept;

    /** Writes direct + tone-filtered reverb of direct * wet / 100 into output, for at most the
        prepared number of channels and block size. Settings are read once per call. */
    void process(const float* const* direct, float* const* output, int numChannels, int numSamples,
                 const EngineSettings& settings) noexcept;

    /** The reverb path of one channel for the last block: pre-delayed, through the hall, before the
        tone filter. */
    const float* getReverb(int channel) const noexcept { return reverb.getReadPointer(channel); }

    /** The hall's control value for a reverb mode's design decay time (modes outside 0..5 clamp). */
    static float decayControl(int spaceMode) noexcept;

    /** How long the reverb rings on after the input stops, in seconds: the measured 60 dB decay of the
        mode, the same at every rate since the hall follows it, plus the pre-delay. */
    static double tailSeconds(int spaceMode, float preDelayMs) noexcept;

private:
    static int maxPreDelaySamples(double rate) noexcept;
    void preDelay(const float* const* direct, int numChannels, int numSamples, float preDelayMs) noexcept;
    void followPreDelay(float preDelayMs) noexcept;
    void crossfadePreDelay(const float* const* direct, int numChannels, int numSamples) noexcept;
    void updateHall(int spaceMode, float damp) noexcept;
    void runHall(int numChannels, int numSamples) noexcept;
    void addToned(const float* const* direct, float* const* output, int numChannels, int numSamples,
                  float toneSetting, float wet) noexcept;
    void setTone(float toneSetting) noexcept;
    void addTonedGliding(const float* const* direct, float* const* output, int numChannels,
                         int numSamples) noexcept;
    template <typename WetAt>
    void addTonedWith(const float* const* direct, float* const* output, int numChannels, int numSamples,
                      WetAt wetAt) noexcept;

    tolvverb::ConcertHall hall;
    LinearDelayLine preDelayLine;
    TptFilter toneFilter;
    juce::AudioBuffer<float> reverb;
    std::vector<float> inLeft, inRight, outLeft, outRight;
    double sampleRate = 44100.0;

    // A new pre-delay crossfades from the old tap to the new one; a change during the fade waits
    // for it to end. -1: none yet, the first is taken at once.
    int preDelaySamples = -1;
    int fadingPreDelaySamples = 0;
    SwitchCrossfade preDelayFade;

    SettingGlide wetGlide, toneGlide;
    std::vector<float> wetGains; // the wet setting of each sample of a block through which it glides

    // Across block boundaries exactly one of the two is set: an input sample still waiting for its
    // partner, or an output sample produced ahead of its host position.
    int leftoverCount = 0;
    std::array<float, 2> leftover{};
    int pendingCount = 1;
    std::array<float, 2> pending{};

    int lastSpaceMode = -1;
    float lastDamp = -1.0f;
};
