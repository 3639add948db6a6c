#pragma once
// An engine model for car sounds: a train of combustion pulses of a four-cylinder engine, each
// pulse a few damped exhaust resonances plus a burst of combustion noise, with small per-cylinder
// and per-cycle variations.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sc::synth::engine {

// A seamless loop of `frames` frames at a constant firing rate; firingHz * frames / 44100 must
// be a whole multiple of 4 (one firing order) for the loop to line up.
std::vector<float> Loop(size_t frames, float firingHz, uint64_t seed);

// An engine whose firing rate follows firingHz[i] (one value per output frame), e.g. a rev.
std::vector<float> Ramp(const std::vector<float>& firingHz, uint64_t seed);

}  // namespace sc::synth::engine
