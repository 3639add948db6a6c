#include "platform/audio/source/audio_clip.h"

#include "platform/log/log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace sc {
namespace {

int16_t ToPcm16(float x) { return int16_t(std::lrintf(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

// One slot per clip registered when the first clip is asked for; the map itself never changes
// after it is built, so lookups need no lock and each slot is filled exactly once.
struct Slot {
  std::once_flag made;
  std::shared_ptr<const AudioClip> clip;
};

std::map<std::string, Slot, std::less<>>& Slots() {
  static std::map<std::string, Slot, std::less<>> slots = [] {
    std::map<std::string, Slot, std::less<>> m;
    for (const std::string& name : synth::ClipNames()) m.try_emplace(name);
    return m;
  }();
  return slots;
}

std::atomic<size_t> gMade{0};

}  // namespace

AudioClip::AudioClip(const synth::PcmClip& pcm) : name_(pcm.name) {
  if (pcm.channels != 1 && pcm.channels != 2) {
    Log::Error("Sound '{}' has {} channels; only mono and stereo play", pcm.name, pcm.channels);
    return;
  }
  const size_t in = pcm.Frames();
  if (in == 0 || pcm.sampleRate <= 0) return;
  const double step = double(pcm.sampleRate) / kSampleRate;
  const size_t out = size_t(std::floor(double(in - 1) / step)) + 1;
  samples_.resize(out * kChannels);
  auto sample = [&](size_t frame, int side) {
    return pcm.samples[frame * size_t(pcm.channels) + size_t(pcm.channels == 2 ? side : 0)];
  };
  for (size_t i = 0; i < out; ++i) {
    const double at = double(i) * step;
    const size_t a = size_t(at);
    const size_t b = std::min(a + 1, in - 1);
    const float f = float(at - double(a));
    for (int side = 0; side < kChannels; ++side)
      samples_[i * kChannels + size_t(side)] = ToPcm16(sample(a, side) + (sample(b, side) - sample(a, side)) * f);
  }
}

std::shared_ptr<const AudioClip> AudioClips::Get(std::string_view name) {
  auto& slots = Slots();
  auto it = slots.find(name);
  if (it == slots.end()) {
    Log::Error("No sound clip named '{}'", name);
    return nullptr;
  }
  Slot& slot = it->second;
  std::call_once(slot.made, [&] {
    slot.clip = std::make_shared<const AudioClip>(synth::Generate(name));
    ++gMade;
  });
  return slot.clip;
}

void AudioClips::Preload() {
  Slots();  // built before the worker, so it outlives the worker at exit
  // A jthread asks the worker to stop and joins when the process exits, so the worker never
  // runs into torn-down statics and quitting waits for one clip at most, not the whole set.
  // Music first: the first track plays as soon as the menu is up and takes longest to make.
  static std::jthread worker([](std::stop_token stop) {
    for (const std::vector<std::string>& names : {synth::MusicClipNames(), synth::ClipNames()})
      for (const std::string& name : names) {
        if (stop.stop_requested()) return;
        Get(name);
      }
  });
}

bool AudioClips::ready() { return gMade.load() == Slots().size(); }

}  // namespace sc
