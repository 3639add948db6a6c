#include "platform/audio/source/audio_system.h"

#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_source.h"
#include "platform/log/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace sc {
namespace {

constexpr int kBufferFrames = 1024;  // ~23 ms of latency

// What one mixer channel renders. `clip` and `position` change only while the channel is
// halted (the mixer's lock orders those writes before the audio thread reads them); while it
// plays, the main thread touches only the atomics.
struct ChannelVoice {
  std::shared_ptr<const AudioClip> clip;
  double position = 0;  // frames; advanced by the audio thread
  std::atomic<float> rate{1.0f};
  std::atomic<bool> loop{false};
  // Ours, not the mixer's: Mix_Pause stores the tick count as its flag, which is 0 (not paused)
  // in the first millisecond after the device opens.
  std::atomic<bool> paused{false};
};

// Mixer effect: overwrites the carrier's silence with the clip, resampled by `rate`.
void RenderVoice(int, void* stream, int len, void* udata) {
  auto& v = *static_cast<ChannelVoice*>(udata);
  auto* out = static_cast<int16_t*>(stream);
  const int frames = len / int(sizeof(int16_t) * AudioClip::kChannels);
  const int16_t* in = v.clip->samples().data();  // a mapped clip pages in as it plays
  const double count = double(v.clip->frames());
  const double rate = std::max(v.rate.load(std::memory_order_relaxed), 0.0f);
  const bool loop = v.loop.load(std::memory_order_relaxed);
  if (v.paused.load(std::memory_order_relaxed)) {
    std::fill(out, out + 2 * frames, int16_t(0));
    return;
  }
  for (int i = 0; i < frames; ++i) {
    if (v.position >= count) {
      if (!loop) {
        std::fill(out + 2 * i, out + 2 * frames, int16_t(0));
        return;
      }
      v.position = std::fmod(v.position, count);
    }
    const size_t a = size_t(v.position);
    const size_t b = a + 1 < size_t(count) ? a + 1 : (loop ? 0 : a);
    const double f = v.position - double(a);
    for (int side = 0; side < 2; ++side) {
      const double x = in[2 * a + side] + (in[2 * b + side] - in[2 * a + side]) * f;
      out[2 * i + side] = int16_t(std::lround(x));
    }
    v.position += rate;
  }
}

int MixVolume(float gain) { return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

struct AudioSystem::Device {
  std::array<ChannelVoice, kChannels> voices;
  std::vector<Uint8> silence = std::vector<Uint8>(kBufferFrames * sizeof(int16_t) * AudioClip::kChannels, 0);
  Mix_Chunk* carrier = nullptr;
  bool reportedFull = false;
};

AudioSystem::AudioSystem(bool openDevice) {
  if (!openDevice) {
    Log::Info("No sound device: running silent (headless)");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info("No sound device: running silent ({})", SDL_GetError());
    return;
  }
  // No format changes allowed: SDL converts for the hardware, so the mixer's format is
  // always the clips' format.
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, kBufferFrames, nullptr, 0) != 0) {
    Log::Info("No sound device: running silent ({})", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  auto device = std::make_unique<Device>();
  device->carrier = Mix_QuickLoad_RAW(device->silence.data(), Uint32(device->silence.size()));
  Mix_AllocateChannels(kChannels);
  device_ = std::move(device);
  Log::Info("Sound device: {} at {} Hz, {} channels", SDL_GetCurrentAudioDriver(), AudioClip::kSampleRate, kChannels);
}

AudioSystem::~AudioSystem() {
  if (!device_) return;
  Mix_HaltChannel(-1);
  Mix_FreeChunk(device_->carrier);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::SetMasterVolume(float volume) { masterVolume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSystem::EndOfFrame() {
  for (AudioSource* s : sources_) s->Sync();
}

void AudioSystem::Add(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) { std::erase(sources_, source); }

int AudioSystem::Start(std::shared_ptr<const AudioClip> clip, float gain, float rate, bool loop) {
  if (!device_ || clip->frames() == 0) return -1;
  auto free = std::find_if(device_->voices.begin(), device_->voices.end(), [](const ChannelVoice& v) { return !v.clip; });
  if (free == device_->voices.end()) {
    if (!device_->reportedFull) Log::Error("All {} sound channels busy: '{}' and later sounds play silent", kChannels, clip->name());
    device_->reportedFull = true;
    return -1;
  }
  const int channel = int(free - device_->voices.begin());
  free->clip = std::move(clip);
  free->position = 0;
  free->rate = rate;
  free->loop = loop;
  free->paused = false;
  Mix_Volume(channel, MixVolume(gain * masterVolume_));
  // The mixer drops a channel's effects whenever it stops, so each start registers anew.
  if (Mix_RegisterEffect(channel, RenderVoice, nullptr, &*free) == 0 || Mix_PlayChannel(channel, device_->carrier, -1) != channel) {
    Log::Error("Sound '{}' could not start: {}", free->clip->name(), Mix_GetError());
    Mix_HaltChannel(channel);
    free->clip.reset();
    return -1;
  }
  return channel;
}

void AudioSystem::Set(int channel, float gain, float rate, bool loop) {
  ChannelVoice& v = device_->voices[size_t(channel)];
  v.rate.store(rate, std::memory_order_relaxed);
  v.loop.store(loop, std::memory_order_relaxed);
  Mix_Volume(channel, MixVolume(gain * masterVolume_));
}

void AudioSystem::Pause(int channel) { device_->voices[size_t(channel)].paused.store(true, std::memory_order_relaxed); }
void AudioSystem::Resume(int channel) { device_->voices[size_t(channel)].paused.store(false, std::memory_order_relaxed); }

int AudioSystem::pausedChannels() const {
  if (!device_) return 0;
  return int(std::count_if(device_->voices.begin(), device_->voices.end(),
                           [](const ChannelVoice& v) { return v.clip && v.paused.load(std::memory_order_relaxed); }));
}

void AudioSystem::Halt(int channel) {
  Mix_HaltChannel(channel);
  device_->voices[size_t(channel)].clip.reset();
}

}  // namespace sc
