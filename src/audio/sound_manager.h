#pragma once
// Music playlist with its fades, the effect sounds, the two player volumes, button sounds of
// touches and the holder of the boost screen effect.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <string>

namespace sc {

class AudioSource;

enum class AudioClipType {
  Checkpoint = 0,
  ButtonPress = 1,
  MissionCompleteSlide = 2,
  MissionCompleteSound = 3,
  Blast = 4,
  MissionStart = 5,
  GoSound = 6,
  PlayBtn = 7,
  PlayAndCar = 8,
  NextButton = 9,
  AudienceClap = 10,
};

class SoundManager : public Component {
 public:
  static inline Ref<SoundManager> Instance;

  AudioSource* MusicSource = nullptr;
  AudioSource* SFXSource = nullptr;
  float musicVolume = 0.5f;
  float sfxVolume = 1.f;
  bool PlayCarSounds = true;
  int currentMusicTrack = 0;
  int totalMusicClips = 0;
  RoutineHandle LerpVolumeRoutine;

  void Awake() override;
  void Start() override;

  float MusicVolume() const { return musicVolume; }
  void MusicVolume(float v);
  float SFXVolume() const { return sfxVolume; }
  void SFXVolume(float v);
  float CarSFX() const { return sfxVolume * 0.5f; }
  float CarSFXDivisionFactor() const { return 2.f; }

  void PlayMusic();
  void PlayMusicSmooth();
  void PauseMusic();
  void PauseMusicSmooth();
  void ResumeMusic();
  void PlaySFX(AudioClipType type);
  void PlaySFX(int type);

 private:
  void ChooseTrack();
  void StartFade(float from, float to, float seconds, bool playAudioSource);
  Routine LerpVolume(float a, float b, float seconds, AudioSource* source, bool playAudioSource);

  Registration carSounds_;
  Registration switchStarted_;    // every scene switch silences the car and fades the music out
  Registration mainMenuStarted_;  // the menu's own track once it is up
};

// Plays the button sound of the control a lifted finger was on, picked by the control's name.
class TouchAudio : public Component {
 public:
  void Update() override;
};

// On a control whose sound name ("Play", "PlayCar") differs from its object's name, which
// scripts and the code that finds it know it by.
class TouchAudioName : public Component {
 public:
  std::string name;
};

// Holds the screen effect shown while the player's car boosts, and shows it each frame by what
// the car did in its last physics step.
class GlobalVolumeManager : public Component {
 public:
  GameObject* NosEffectVolume = nullptr;
  void Update() override;
};

}  // namespace sc
