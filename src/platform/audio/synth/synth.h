#pragma once
// Sounds synthesised in memory by code: deterministic (fixed seeds, no clock, no random device),
// 44100 Hz float PCM in -1..1, peak at most 0.98, no DC. The game registers its clips by name,
// each with the function that makes it; the mixer asks for them by name.
//
//   Registration mine = synth::Register({{"beep", MakeBeep}});
//   for (const std::string& name : sc::synth::ClipNames()) Play(sc::synth::Generate(name));
//
// Generate() builds one clip from scratch each call (a few ms for an effect, 30..55 ms for a
// music track). AudioClips (audio/source) keeps what it asked for.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/registration.h"

namespace sc::synth {

inline constexpr int kSampleRate = 44100;

struct PcmClip {
  std::string name;
  int sampleRate = kSampleRate;
  int channels = 1;           // 1 = mono, 2 = stereo (interleaved L, R)
  bool loop = false;          // true: the last frame flows into the first with no click
  std::vector<float> samples;  // interleaved, -1..1

  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  float LengthSeconds() const { return sampleRate > 0 ? float(Frames()) / float(sampleRate) : 0.0f; }
};

// The clips the vehicle package plays for a car, registered by the game: "engine_loop" (hum at
// about 64 Hz firing rate; shift its pitch by revs), "tyre_skid", "boost" (loops) and
// "gear_change" (one-shot).
inline constexpr std::string_view kEngineLoop = "engine_loop";
inline constexpr std::string_view kTyreSkid = "tyre_skid";
inline constexpr std::string_view kGearChange = "gear_change";
inline constexpr std::string_view kBoost = "boost";
// Firing rate of engine_loop at playback speed 1 (1920 rpm on four cylinders). To sound like
// `rpm`, play it at speed (rpm / 30) / kEngineLoopFiringHz (meant for about 0.5x .. 3x).
inline constexpr float kEngineLoopFiringHz = 64.0f;

// A clip's name and the function that makes it; music tracks are marked so they can be made first.
struct ClipRecipe {
  std::string name;
  PcmClip (*make)();
  bool music = false;
};

// Registers the recipes for as long as the Registration lives. A name that is already registered
// is refused with an error logged: the first stays. Register before a run's first AudioClips call,
// which takes the names registered then. Thread-safe.
Registration Register(std::vector<ClipRecipe> recipes);

// Every registered name, in the order registered.
std::vector<std::string> ClipNames();
// The registered music tracks, in the same order.
std::vector<std::string> MusicClipNames();
bool HasClip(std::string_view name);

// Builds the named clip from scratch. An unknown name logs an error and returns a clip with
// that name and no samples. Thread-safe.
PcmClip Generate(std::string_view name);

// Writes 16-bit PCM WAV (parent folders must exist); false (and an error logged) on failure.
bool WriteWav(const PcmClip& clip, const std::filesystem::path& path);

}  // namespace sc::synth
