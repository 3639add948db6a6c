#pragma once
// AudioSystem: the sound device and its mixer channels. Add it before any scene loads:
//
//   engine.AddSystem<sc::AudioSystem>(/*openDevice=*/!headless);
//
// Every source keeps its own play state on the real-time clock, device or not; the device
// only follows. So a headless run, or a machine without a sound card, behaves exactly like
// a run with sound: it logs "No sound device: running silent" once and never stops the game.
//
// With a device, each sounding clip holds one of kChannels mixer channels. The channel plays
// a silent carrier and an effect on it renders the clip at the source's pitch (linear
// interpolation), so every pitch, including 1, takes the same path.
#include "platform/audio/source/audio_clip.h"
#include "platform/core/engine.h"

#include <memory>
#include <vector>

namespace sc {

class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  static constexpr int kChannels = 32;

  // openDevice false (headless) never touches the sound device.
  explicit AudioSystem(bool openDevice);
  ~AudioSystem() override;

  bool hasDevice() const { return device_ != nullptr; }
  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);  // 0..1, applied to every source this frame
  // Channels holding a paused clip: they keep their place and render silence.
  int pausedChannels() const;

  // Brings every enabled source up to date and hands volume, pitch and loop to its channels.
  void EndOfFrame() override;

 private:
  friend class AudioSource;
  friend class AudioClips;
  struct Device;

  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  // A channel playing `clip` from its start, or -1 (no device, or every channel busy).
  int Start(std::shared_ptr<const AudioClip> clip, float gain, float rate, bool loop);
  void Set(int channel, float gain, float rate, bool loop);
  void Pause(int channel);
  void Resume(int channel);
  void Halt(int channel);

  AudioClips clips_;  // the clips this run has asked for, kept until the system goes
  std::unique_ptr<Device> device_;
  float masterVolume_ = 1.0f;
  std::vector<AudioSource*> sources_;  // enabled ones; each removes itself on disable
};

}  // namespace sc
