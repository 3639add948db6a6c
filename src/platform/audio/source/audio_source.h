#pragma once
// AudioSource: plays clips on its object.
//
// Its state lives on the real-time clock (Time::unscaledTime), so it is the same with or
// without a sound device and does not freeze while the game's time scale is 0. A source that
// becomes inactive, disabled or destroyed stops everything it plays.
#include "platform/audio/source/audio_clip.h"
#include "platform/core/object.h"

#include <memory>
#include <vector>

namespace sc {

class AudioSystem;

class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;      // 0..1; applied this frame, also to what already plays
  float pitch = 1.0f;       // playback speed: 2 is an octave up and ends in half the time
  bool loop = false;        // read while playing: turning it off lets the clip run to its end
  bool playOnAwake = true;  // plays `clip` each time the source becomes active
  bool mute = false;

  // Plays `clip` from its start, cutting off the clip this source played. On a paused source
  // it resumes instead, continuing the paused clip when that clip is `clip`. Nothing happens
  // on an inactive source or without a clip.
  void Play();
  void Pause();    // freezes everything this source plays
  void UnPause();
  void Stop();     // also ends one-shots
  // Plays `shot` once at volume x volumeScale, on top of whatever else this source plays.
  void PlayOneShot(std::shared_ptr<const AudioClip> shot, float volumeScale = 1.0f);

  // True while something of this source sounds: false when paused, stopped, or ended.
  bool isPlaying() const;
  // Seconds into the clip started by Play (0 when none).
  float time() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // seconds into the clip, as of lastAdvance_
    float volumeScale = 1.0f;
    bool oneShot = false;
    bool paused = false;
    int channel = -1;     // mixer channel; -1 when silent
  };

  void Start(std::shared_ptr<const AudioClip> c, bool oneShot, float volumeScale);
  void Advance();  // moves every voice on to now and drops the ones that ended
  void Sync();     // Advance, then hand volume, pitch and loop to the channels
  double PositionNow(const Voice& v) const;
  bool Loops(const Voice& v) const { return !v.oneShot && loop; }
  bool Ended(const Voice& v, double position) const;
  float Rate() const;
  float Gain(const Voice& v) const;
  void Release(Voice& v);
  void DropReleased();
  Voice* Main();

  std::vector<Voice> voices_;
  double lastAdvance_ = 0;
};

}  // namespace sc
