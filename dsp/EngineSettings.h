#pragma once

#include "RelaxedAtomic.h"

/**
    The effect engine's view of its 16 parameters, already converted to engine units.

    The processor writes it from whichever thread changed a parameter while the audio thread reads
    it: each field is its own relaxed atomic, so a reader sees a whole value of every field, though
    possibly a mix of old and new fields for one block.
*/
struct EngineSettings
{
    RelaxedAtomic<int> wavesMode{0};          ///< resonator tuning: 0 "Deep" .. 3 "Light"
    RelaxedAtomic<float> wavesRate{1.0f};     ///< amplitude modulation rate, Hz
    RelaxedAtomic<float> wavesDepth{50.0f};   ///< amplitude modulation depth, percent
    RelaxedAtomic<float> wavesFeedback{0.0f}; ///< resonator feedback, percent
    RelaxedAtomic<float> wavesSpread{50.0f};  ///< stereo spread, percent
    RelaxedAtomic<float> cutoffHz{600.0f};    ///< depth filter base cutoff, Hz
    RelaxedAtomic<float> resonance{30.0f};    ///< depth filter resonance, percent
    RelaxedAtomic<int> slope{1};              ///< 0: 12, 1: 24, 2: 48 dB/oct
    RelaxedAtomic<int> lfoShape{0};           ///< 0 sine, 1 triangle, 2 saw, 3 square, 4 random
    RelaxedAtomic<float> lfoRate{0.5f};       ///< Hz
    RelaxedAtomic<float> lfoDepth{50.0f};     ///< percent; 100 sweeps two octaves each way
    RelaxedAtomic<int> spaceMode{2};          ///< reverb mode: 0 "Short" .. 5 "Extra Long"
    RelaxedAtomic<float> preDelay{0.0f};      ///< reverb pre-delay, ms
    RelaxedAtomic<float> damp{50.0f};         ///< reverb damping, percent
    RelaxedAtomic<float> tone{0.0f};          ///< reverb tone, -100 (dark) .. 100 (bright)
    RelaxedAtomic<float> wet{35.0f};          ///< reverb level, percent
};
