/*
 * Synthesises a short stereo tune from four chords, adding every voice straight into one buffer.
 * render() walks bar by bar and eighth by eighth, calling a generator for each note or hit, then
 * fades the end and scales the mix. Voices may overlap and run past the end, because addSample()
 * drops what falls outside the buffer. The plucks and hats draw from one random generator, so
 * changing the order of their calls changes the sound.
 */
#include "DemoSong.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double kBeatsPerMinute = 112.0;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

float midiToHz(int note)
{
    // Equal temperament around note 69 at 440 Hz; 12 notes down halves it, so note 57 is 220 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

void addSample(juce::AudioBuffer<float>& out, int index, float value, float pan)
{
    if (index < 0 || index >= out.getNumSamples())
        return;
    // `pan` runs from -1 (left) to 1 (right): -0.35 gives gains of 1.35 and 0.65, and the centre
    // gives 1 on both sides.
    out.addSample(0, index, value * (1.0f - pan));
    out.addSample(1, index, value * (1.0f + pan));
}

// Chords of the progression, as MIDI notes of an arpeggio; the first note is the bass root.
const int kChords[4][4] = {{57, 60, 64, 69}, {53, 57, 60, 65}, {48, 55, 60, 64}, {55, 59, 62, 67}};
} // namespace

juce::AudioBuffer<float> DemoSong::render(double sampleRate, double seconds)
{
    const auto length = static_cast<int>(seconds * sampleRate);
    juce::AudioBuffer<float> out(2, length);
    out.clear();

    // The fixed seed makes the noise repeat from run to run.
    juce::Random random(20261216);
    // Cut to whole samples: at 48 kHz a beat is 25714 samples and an eighth 12857. All start
    // positions are multiples of these, so the voices stay aligned.
    const auto samplesPerBeat = static_cast<int>(sampleRate * 60.0 / kBeatsPerMinute);
    const auto samplesPerEighth = samplesPerBeat / 2;
    const int arpeggio[8] = {0, 1, 2, 3, 2, 1, 3, 2};

    // A bar that begins before the end is rendered even if only part of it fits.
    for (int bar = 0; bar * 4 * samplesPerBeat < length; ++bar)
    {
        const auto& chord = kChords[bar % 4];
        const auto barStart = bar * 4 * samplesPerBeat;
        // The bass plays two octaves below the chord root and the plucks one octave above their
        // notes: root 57 gives a bass of 55 Hz and a first pluck of 440 Hz.
        addBass(out, sampleRate, barStart, 4 * samplesPerBeat, midiToHz(chord[0] - 24));

        for (int eighth = 0; eighth < 8; ++eighth)
        {
            const auto start = barStart + eighth * samplesPerEighth;
            const auto note = chord[arpeggio[eighth]] + 12;
            const auto pan = eighth % 2 == 0 ? -0.35f : 0.35f;
            addPluck(out, sampleRate, start, midiToHz(note), eighth == 0 ? 0.32f : 0.22f, pan, random);
            // Hats fall on the off-beats, kicks on the first and third beat of the bar.
            if (eighth % 2 == 1)
                addHat(out, sampleRate, start, random);
            if (eighth % 4 == 0)
                addKick(out, sampleRate, start);
        }
    }

    // Notes still ringing at the end would stop with a click.
    const auto fadeLength = juce::jmin(length, static_cast<int>(sampleRate * 0.25));
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        out.applyGainRamp(ch, length - fadeLength, fadeLength, 1.0f, 0.0f);

    // Measured after the fade so that the final peak is 0.7; a silent buffer is left alone, as it
    // would divide by zero.
    const auto peak = out.getMagnitude(0, length);
    if (peak > 0.0f)
        out.applyGain(0.7f / peak);
    return out;
}

void DemoSong::addPluck(juce::AudioBuffer<float>& out, double sampleRate, int start, float frequency,
                        float gain, float pan, juce::Random& random)
{
    // Karplus-Strong: a noise burst recirculating through a slightly lossy averaging delay.
    const auto period = juce::jmax(2, static_cast<int>(sampleRate / frequency));
    // The line's length sets the pitch: 440 Hz at 48 kHz needs 109 samples. At least 2 are needed
    // for the averaging to have a neighbour.
    std::vector<float> line(static_cast<size_t>(period));
    for (auto& value : line)
        value = random.nextFloat() * 2.0f - 1.0f;

    const auto length = static_cast<int>(sampleRate * 1.2);
    for (int i = 0, position = 0; i < length; ++i)
    {
        const auto next = (position + 1) % period;
        const auto value = line[(size_t)position];
        // 0.4985 is just under a half, so each trip round the line loses about 0.3 percent on top
        // of the averaging, which dulls high tones first.
        line[(size_t)position] = 0.4985f * (value + line[(size_t)next]);
        position = next;
        addSample(out, start + i, value * gain, pan);
    }
}

void DemoSong::addBass(juce::AudioBuffer<float>& out, double sampleRate, int start, int length,
                       float frequency)
{
    for (int i = 0; i < length; ++i)
    {
        const auto t = static_cast<float>(i / sampleRate);
        // Rises over the first 5 ms, where t * 200 reaches 1, to avoid a click at the start, then
        // decays.
        const auto envelope = std::exp(-1.5f * t) * juce::jmin(1.0f, t * 200.0f);
        const auto phase = kTwoPi * frequency * t;
        const auto tone = std::sin(phase) + 0.3f * std::sin(2.0f * phase) + 0.1f * std::sin(3.0f * phase);
        addSample(out, start + i, 0.35f * envelope * tone, 0.0f);
    }
}

void DemoSong::addKick(juce::AudioBuffer<float>& out, double sampleRate, int start)
{
    float phase = 0.0f;
    for (int i = 0; i < static_cast<int>(sampleRate * 0.35); ++i)
    {
        const auto t = static_cast<float>(i / sampleRate);
        // The pitch falls from about 155 Hz towards 45 Hz, so the phase is summed step by step;
        // frequency times time would bend the sweep.
        phase += kTwoPi * (45.0f + 110.0f * std::exp(-30.0f * t)) / static_cast<float>(sampleRate);
        addSample(out, start + i, 0.6f * std::exp(-9.0f * t) * std::sin(phase), 0.0f);
    }
}

void DemoSong::addHat(juce::AudioBuffer<float>& out, double sampleRate, int start, juce::Random& random)
{
    float previous = 0.0f;
    for (int i = 0; i < static_cast<int>(sampleRate * 0.05); ++i)
    {
        const auto t = static_cast<float>(i / sampleRate);
        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        const auto bright = noise - previous; // a first difference keeps only the hiss
        previous = noise;
        addSample(out, start + i, 0.08f * std::exp(-70.0f * t) * bright, 0.2f);
    }
}
