#pragma once
// AudioClip: a named, immutable sound in the mixer's format (16-bit stereo, 44100 Hz),
// shared by every source that plays it. AudioClips: the registered clips (synth.h) by name,
// made on worker threads and kept in the sound cache on disk (clip_cache.h), so each is
// synthesised once per recipe and a later start only maps the file. The run's AudioSystem
// keeps the clips it was asked for, and its workers, until it goes.
//
//   auto beep = sc::AudioClips::Get("countdown_beep");   // nullptr for an unknown name
//   source->PlayOneShot(beep);
#include "platform/audio/synth/synth.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sc {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Converts once: mono is copied to both sides, other rates are resampled.
  explicit AudioClip(const synth::PcmClip& pcm);
  // Samples that live elsewhere (a mapped cache file), kept alive by `owner`.
  AudioClip(std::string name, std::shared_ptr<const void> owner, std::span<const int16_t> samples);

  const std::string& name() const { return name_; }
  float length() const { return float(frames()) / float(kSampleRate); }  // seconds
  size_t frames() const { return samples_.size() / kChannels; }
  std::span<const int16_t> samples() const { return samples_; }  // interleaved L, R

 private:
  std::string name_;
  std::shared_ptr<const void> owner_;
  std::span<const int16_t> samples_;
};

class AudioClips {
 public:
  AudioClips();
  // Waits for the workers to finish the set.
  ~AudioClips();
  AudioClips(const AudioClips&) = delete;
  AudioClips& operator=(const AudioClips&) = delete;

  // Main thread. The named clip, made on first use and kept by the current engine's
  // AudioSystem; with none, made for this caller alone. Once Preload has started the workers, a
  // clip not made yet is made next by a worker, the caller waiting for it (a cached clip
  // takes well under a millisecond; synthesis only happens on a first start or a new recipe).
  // nullptr, logged, for an unknown name.
  static std::shared_ptr<const AudioClip> Get(std::string_view name);
  // Starts the AudioSystem's workers that make every clip (music first), from the cache or by
  // synthesis.
  static void Preload();
  // True once every clip has been made (never without an AudioSystem).
  static bool ready();

 private:
  struct State;
  static AudioClips* Kept();  // the current run's, or nullptr when it has no AudioSystem
  std::shared_ptr<const AudioClip> Find(std::string_view name);
  void StartWorker();
  bool Ready();

  std::unique_ptr<State> state_;
  std::vector<std::jthread> workers_;  // after the state: joined before it goes
};

}  // namespace sc
