#include "platform/audio/source/audio_clip.h"

#include "platform/audio/source/audio_system.h"
#include "platform/audio/source/clip_cache.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

#include <algorithm>
#include <condition_variable>
#include <cmath>
#include <malloc.h>
#include <map>
#include <mutex>
#include <thread>

namespace sc {
namespace {

int16_t ToPcm16(float x) { return int16_t(std::lrintf(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

// One slot per clip registered when the first clip is asked for; the map itself never changes
// after it is built, so lookups need no lock. A slot is filled once, under the lock.
struct Slot {
  bool made = false;
  bool queued = false;  // someone waits for the workers to make it
  bool busy = false;    // a worker is making it
  std::shared_ptr<const AudioClip> clip;
};

// Reads the clip from the cache, or synthesises and stores it. Runs without the lock.
std::shared_ptr<const AudioClip> Make(std::string_view name) {
  std::filesystem::path folder = clipcache::Folder();
  uint64_t key = clipcache::RecipeKey(name);
  if (auto cached = clipcache::Read(folder, name, key))
    return std::make_shared<const AudioClip>(std::string(name), std::move(cached->owner), cached->samples);
  auto clip = std::make_shared<const AudioClip>(synth::Generate(name));
  clipcache::Write(folder, name, key, clip->samples());
  // Read back mapped, so a long clip's samples leave the heap; kept as made if that fails.
  if (auto cached = clipcache::Read(folder, name, key))
    return std::make_shared<const AudioClip>(std::string(name), std::move(cached->owner), cached->samples);
  return clip;
}

}  // namespace

struct AudioClips::State {
  std::once_flag built;
  std::map<std::string, Slot, std::less<>> slots;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> urgent;  // names callers wait for, made before the rest
  std::vector<std::string> order;   // what the workers make, music first
  size_t next = 0;                  // in order: before it, every clip is made or being made
  int workers = 0;                  // still running
  bool workerRunning = false;
  size_t made = 0;

  std::map<std::string, Slot, std::less<>>& Slots() {
    std::call_once(built, [this] {
      for (const std::string& name : synth::ClipNames()) slots.try_emplace(name);
    });
    return slots;
  }
  void Fill(Slot& slot, std::shared_ptr<const AudioClip> clip) {
    std::lock_guard lock(mutex);
    if (slot.made) return;
    slot.clip = std::move(clip);
    slot.made = true;
    ++made;
    changed.notify_all();
  }
};

AudioClips* AudioClips::Kept() {
  AudioSystem* audio = Engine::Exists() ? Engine::Current().GetSystem<AudioSystem>() : nullptr;
  return audio ? &audio->clips_ : nullptr;
}

AudioClip::AudioClip(std::string name, std::shared_ptr<const void> owner, std::span<const int16_t> samples)
    : name_(std::move(name)), owner_(std::move(owner)), samples_(samples) {}

AudioClip::AudioClip(const synth::PcmClip& pcm) : name_(pcm.name) {
  if (pcm.channels != 1 && pcm.channels != 2) {
    Log::Error("Sound '{}' has {} channels; only mono and stereo play", pcm.name, pcm.channels);
    return;
  }
  const size_t in = pcm.Frames();
  if (in == 0 || pcm.sampleRate <= 0) return;
  const double step = double(pcm.sampleRate) / kSampleRate;
  const size_t out = size_t(std::floor(double(in - 1) / step)) + 1;
  auto samples = std::make_shared<std::vector<int16_t>>(out * kChannels);
  auto sample = [&](size_t frame, int side) {
    return pcm.samples[frame * size_t(pcm.channels) + size_t(pcm.channels == 2 ? side : 0)];
  };
  for (size_t i = 0; i < out; ++i) {
    const double at = double(i) * step;
    const size_t a = size_t(at);
    const size_t b = std::min(a + 1, in - 1);
    const float f = float(at - double(a));
    for (int side = 0; side < kChannels; ++side)
      (*samples)[i * kChannels + size_t(side)] = ToPcm16(sample(a, side) + (sample(b, side) - sample(a, side)) * f);
  }
  samples_ = *samples;
  owner_ = std::move(samples);
}

AudioClips::AudioClips() : state_(std::make_unique<State>()) {}

AudioClips::~AudioClips() = default;

std::shared_ptr<const AudioClip> AudioClips::Get(std::string_view name) {
  if (AudioClips* kept = Kept()) return kept->Find(name);
  if (!synth::HasClip(name)) {
    Log::Error("No sound clip named '{}'", name);
    return nullptr;
  }
  return Make(name);
}

void AudioClips::Preload() {
  if (AudioClips* kept = Kept()) kept->StartWorker();
}

bool AudioClips::ready() {
  AudioClips* kept = Kept();
  return kept && kept->Ready();
}

std::shared_ptr<const AudioClip> AudioClips::Find(std::string_view name) {
  State& c = *state_;
  auto& slots = c.Slots();
  auto it = slots.find(name);
  if (it == slots.end()) {
    Log::Error("No sound clip named '{}'", name);
    return nullptr;
  }
  Slot& slot = it->second;
  {
    std::unique_lock lock(c.mutex);
    if (slot.made) return slot.clip;
    if (c.workerRunning) {
      // The worker makes it next; nothing is synthesised on the caller's thread.
      if (!slot.queued) {
        slot.queued = true;
        c.urgent.push_back(it->first);
        c.changed.notify_all();
      }
      c.changed.wait(lock, [&] { return slot.made || !c.workerRunning; });
      if (slot.made) return slot.clip;
    }
  }
  c.Fill(slot, Make(name));  // no worker (tools, tests, or it has stopped)
  std::lock_guard lock(c.mutex);
  return slot.clip;
}

void AudioClips::StartWorker() {
  State& c = *state_;
  c.Slots();  // built before the workers read it
  std::lock_guard lock(c.mutex);
  if (c.workerRunning) return;
  c.workerRunning = true;
  // Music first: the first track plays as soon as the menu is up and takes longest to make.
  c.order = synth::MusicClipNames();
  for (const std::string& name : synth::ClipNames()) c.order.push_back(name);
  // A worker a core (up to four): a first start makes the whole set in a tenth of a second or
  // so, before the menu can play any of it. Each works through to the end of the set and the
  // AudioSystem joins them when it goes, so even a quick quit leaves every clip made for the
  // next start; that costs a first start's quit the rest of that tenth at most.
  auto work = [&c] {
    while (true) {
      Slot* slot = nullptr;
      std::string name;
      {
        std::lock_guard lock(c.mutex);
        auto free = [&](const std::string& n) {
          auto it = c.slots.find(n);
          return it != c.slots.end() && !it->second.made && !it->second.busy ? &it->second : nullptr;
        };
        while (!slot && !c.urgent.empty()) {
          name = c.urgent.front();
          c.urgent.erase(c.urgent.begin());
          slot = free(name);
        }
        while (!slot && c.next < c.order.size()) {
          name = c.order[c.next++];
          slot = free(name);
        }
        if (!slot) break;
        slot->busy = true;
      }
      c.Fill(*slot, Make(name));
    }
    {
      std::lock_guard lock(c.mutex);
      if (--c.workers == 0) c.workerRunning = false;
      c.changed.notify_all();
    }
    // Synthesis leaves tens of MB free in this thread's heap, which the allocator keeps for
    // reuse that never comes: a first start would otherwise hold them for the whole session.
    // (AddressSanitizer's allocator owns the heap then, and glibc's trim would walk arenas it
    // never set up.)
#ifndef __SANITIZE_ADDRESS__
    malloc_trim(0);
#endif
  };
  unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  c.workers = static_cast<int>(cores);
  for (unsigned i = 0; i < cores; ++i) workers_.emplace_back(work);
}

bool AudioClips::Ready() {
  State& c = *state_;
  size_t all = c.Slots().size();
  std::lock_guard lock(c.mutex);
  return c.made == all;
}

}  // namespace sc
