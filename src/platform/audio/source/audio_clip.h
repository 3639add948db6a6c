#pragma once
// AudioClip: a named, immutable sound in the mixer's format (16-bit stereo, 44100 Hz),
// shared by every source that plays it. AudioClips: the registered clips (synth.h) by name.
//
//   auto beep = sc::AudioClips::Get("countdown_beep");   // nullptr for an unknown name
//   source->PlayOneShot(beep);
#include "platform/audio/synth/synth.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Converts once: mono is copied to both sides, other rates are resampled.
  explicit AudioClip(const synth::PcmClip& pcm);

  const std::string& name() const { return name_; }
  float length() const { return float(frames()) / float(kSampleRate); }  // seconds
  size_t frames() const { return samples_.size() / kChannels; }
  const std::vector<int16_t>& samples() const { return samples_; }  // interleaved L, R

 private:
  std::string name_;
  std::vector<int16_t> samples_;
};

class AudioClips {
 public:
  // The named clip, synthesised on first use and kept for the run; the first call for a clip
  // waits for its synthesis (up to ~0.1 s for a music track). nullptr, logged, for an unknown name.
  static std::shared_ptr<const AudioClip> Get(std::string_view name);
  // Synthesises every clip on a worker thread so that later Gets never stall a frame.
  static void Preload();
  // True once every clip has been made.
  static bool ready();
};

}  // namespace sc
