#pragma once

#include <random>
#include <vector>

/** Test signals for the stages that run without JUCE. */
namespace stage_test
{
/** Repeatable white noise, uniform in -level..level. */
template <typename Sample>
std::vector<Sample> uniformNoise(int samples, unsigned seed, Sample level)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<Sample> amplitude(-level, level);
    std::vector<Sample> signal(static_cast<size_t>(samples));
    for (auto& sample : signal)
        sample = amplitude(random);
    return signal;
}
} // namespace stage_test
