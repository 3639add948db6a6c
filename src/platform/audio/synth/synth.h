#pragma once
// Every sound of the game, synthesised in memory by code: deterministic (fixed seeds, no clock,
// no random device), 44100 Hz float PCM in -1..1, peak at most 0.98, no DC.
//
//   for (const std::string& name : sc::synth::ClipNames()) Play(sc::synth::Generate(name));
//   const sc::synth::PcmClip* beep = sc::synth::FindClip(sc::synth::EffectClipName(5));
//
// Generate() builds one clip from scratch each call (a few ms for an effect, 30..55 ms for a
// music track; about 160 ms for everything on one core). FindClip() keeps what it built: each clip is generated on its first request only, so
// start-up pays for the clips it asks for; AllClips() generates (and keeps) everything.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// The sound-effect table of the game; the index is the order of the table.
enum class Effect {
  Checkpoint = 0,            // bright chime
  ButtonPress = 1,           // short soft click
  MissionCompleteSlide = 2,  // whoosh
  MissionComplete = 3,       // short fanfare
  Blast = 4,                 // explosion
  CountdownBeep = 5,         // the "3, 2, 1" beep
  Go = 6,                    // higher, longer "go" beep
  PlayButton = 7,            // punchy confirm
  PlayAndCar = 8,            // confirm + engine rev
  NextButton = 9,            // swipe/tick
  Applause = 10,             // crowd clapping, ~3 s
};
inline constexpr int kEffectCount = 11;

// Clip name of an effect index 0..kEffectCount-1 ("checkpoint", ...); empty when out of range.
std::string_view EffectClipName(int index);
inline std::string_view EffectClipName(Effect e) { return EffectClipName(int(e)); }

// Car sounds: "engine_loop" (hum at about 64 Hz firing rate; shift its pitch by revs),
// "tyre_skid", "boost" (loops) and "gear_change" (one-shot).
inline constexpr std::string_view kEngineLoop = "engine_loop";
inline constexpr std::string_view kTyreSkid = "tyre_skid";
inline constexpr std::string_view kGearChange = "gear_change";
inline constexpr std::string_view kBoost = "boost";
// Firing rate of engine_loop at playback speed 1 (1920 rpm on four cylinders). To sound like
// `rpm`, play it at speed (rpm / 30) / kEngineLoopFiringHz (meant for about 0.5x .. 3x).
inline constexpr float kEngineLoopFiringHz = 64.0f;

// Music tracks, stereo loops of 30 s or more: "music_menu", "music_mission_1".."music_mission_3".
const std::vector<std::string>& MusicClipNames();

// Every clip name: car sounds, then effects in table order, then music.
const std::vector<std::string>& ClipNames();
bool HasClip(std::string_view name);

// Builds the named clip from scratch. An unknown name logs an error and returns a clip with
// that name and no samples.
PcmClip Generate(std::string_view name);

// The kept clip of this name, generated on its first request, or nullptr for an unknown name.
// Thread-safe; the clip stays valid (and unchanged) for the life of the program.
const PcmClip* FindClip(std::string_view name);
// The whole catalogue in ClipNames() order, every clip generated (once) and kept. Thread-safe.
const std::vector<PcmClip>& AllClips();

// Writes 16-bit PCM WAV (parent folders must exist); false (and an error logged) on failure.
bool WriteWav(const PcmClip& clip, const std::filesystem::path& path);

}  // namespace sc::synth
