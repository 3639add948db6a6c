/*
 * Plays the music, its fades and the effect sounds, and keeps the two volumes in the preferences.
 * Scene events drive the music: a switch fades it out, and the menu's arrival picks a track and
 * fades it in. Both go through a single fade routine that writes the music source's volume each
 * frame. The two small components at the end poll every frame, one for lifted touches and one for
 * the car's boost.
 */
#include "audio/sound_manager.h"

#include "flow/game_events.h"
#include "flow/game_manager.h"
#include "platform/audio/source/audio_source.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/catalogue.h"

#include <algorithm>

namespace sc {

void SoundManager::Awake() {
  Instance = this;
  // The player's car sounds follow the effects volume and the switch, read every physics step.
  carSounds_ = VehiclePackage::RegisterSoundHooks({
      .volume = [this] { return CarSFX(); },
      .enabled = [this] { return PlayCarSounds && sfxVolume > 0; },
  });
  // This class does not set PlayCarSounds back to true, so the car stays silent until other code
  // does.
  switchStarted_ = GameEvents::SwitchStarted.Subscribe([this] {
    PlayCarSounds = false;
    PauseMusicSmooth();
  });
  mainMenuStarted_ = GameEvents::MainMenuStarted.Subscribe([this] { PlayMusicSmooth(); });
}

// Both sources must be assigned before this runs. The saved volumes go straight into the fields
// and sources, because the MusicVolume setter would also start or stop the music and write the
// preference again.
void SoundManager::Start() {
  musicVolume = PreferenceStore::GetFloat("MusicVolume", 1.f);
  sfxVolume = PreferenceStore::GetFloat("SFXVolume", 1.f);
  MusicSource->volume = musicVolume;
  SFXSource->volume = sfxVolume;
  currentMusicTrack = 0;
  // Without the sound catalogue (missing or damaged, and logged) the game runs silent.
  auto clips = S_AllAudioClips::Instance();
  totalMusicClips = clips ? static_cast<int>(clips->MusicAudioClips.size()) : 0;
}

// A value outside 0 to 1, or NaN, is ignored rather than clamped, and nothing is saved. Zero stops
// the source; a later value above zero starts it again.
void SoundManager::MusicVolume(float v) {
  if (!(v >= 0.f && v <= 1.f)) return;
  musicVolume = v;
  MusicSource->volume = v;
  PreferenceStore::SetFloat("MusicVolume", v);
  if (v != 0.f && !MusicSource->isPlaying()) MusicSource->Play();
  else if (v == 0.f && MusicSource->isPlaying()) MusicSource->Stop();
}

// The car follows this too, since its hooks read sfxVolume.
void SoundManager::SFXVolume(float v) {
  if (!(v >= 0.f && v <= 1.f)) return;
  sfxVolume = v;
  SFXSource->volume = v;
  PreferenceStore::SetFloat("SFXVolume", v);
}

// Track 0 belongs to the menu; elsewhere the playlist moves on by one per call and wraps to 1.
// With four clips the order after the menu is 1, 2, 3, 1. Without a catalogue totalMusicClips is
// 0, neither step applies, and the clip becomes null.
void SoundManager::ChooseTrack() {
  if (GameManager::MainMenuLoaded()) currentMusicTrack = 0;
  else if (currentMusicTrack < totalMusicClips - 1) ++currentMusicTrack;
  else if (currentMusicTrack == totalMusicClips - 1) currentMusicTrack = 1;
  auto clips = S_AllAudioClips::Instance();
  MusicSource->clip = clips ? AudioClips::Get(clips->MusicAudioClips.at(currentMusicTrack)) : nullptr;
}

void SoundManager::PlayMusic() {
  ChooseTrack();
  if (musicVolume > 0) MusicSource->Play();
}

void SoundManager::PlayMusicSmooth() {
  ChooseTrack();
  StartFade(0.f, musicVolume, 5.f, true);
}

void SoundManager::PauseMusic() { MusicSource->Pause(); }

// Ends in Stop(), where PauseMusic pauses the source.
void SoundManager::PauseMusicSmooth() { StartFade(musicVolume, 0.f, 3.f, false); }

// The same fade-in as PlayMusicSmooth but without ChooseTrack, so the current clip stays.
void SoundManager::ResumeMusic() { StartFade(0.f, musicVolume, 5.f, true); }

void SoundManager::StartFade(float from, float to, float seconds, bool playAudioSource) {
  // The old fade must end first, or two routines would pull the same volume towards different
  // targets.
  StopRoutine(LerpVolumeRoutine);
  LerpVolumeRoutine = StartRoutine(LerpVolume(from, to, seconds, MusicSource, playAudioSource));
}

// The step is the elapsed fraction times the frame time, so the volume eases towards b and
// ends short of it (about 92 % after a 5-second fade-in); that is the fade's intended sound.
Routine SoundManager::LerpVolume(float a, float b, float seconds, AudioSource* source, bool playAudioSource) {
  source->volume = a;
  if (playAudioSource) source->Play();
  float elapsed = 0;
  while (elapsed < seconds) {
    float dt = Time::deltaTime();
    // Halfway through a 5-second fade at 60 frames a second, t is 0.5 / 60, so the volume covers
    // about 0.8 % of what remains. A frame with zero deltaTime moves neither the volume nor the
    // clock, so the fade waits.
    float t = std::clamp(elapsed / seconds * dt, 0.f, 1.f);
    source->volume = source->volume + (b - source->volume) * t;
    elapsed += dt;
    co_await NextFrame{};
  }
  // A 3-second fade-out still has about 22 % of its starting volume here, and Stop() cuts that
  // off.
  if (!playAudioSource) source->Stop();
  LerpVolumeRoutine = {};
}

void SoundManager::PlaySFX(AudioClipType type) { PlaySFX(static_cast<int>(type)); }

// The number is an index into the catalogue, so its clips must stand in AudioClipType's order:
// Blast plays clips[4]. An index out of range is ignored. All effects share one source, so a new
// one replaces the clip of the last.
void SoundManager::PlaySFX(int type) {
  auto catalogue = S_AllAudioClips::Instance();
  if (!catalogue) return;
  const auto& clips = catalogue->AudioClips;
  if (type < 0 || type >= static_cast<int>(clips.size())) return;
  SFXSource->loop = false;
  SFXSource->clip = AudioClips::Get(clips[type]);
  if (sfxVolume > 0) SFXSource->Play();
}

// ---- touches ----

void TouchAudio::Update() {
  // Only the first touch counts, and only in the frame it ends, which gives one sound per press.
  if (Input::touchCount() == 0 || Input::touches()[0].phase != TouchPhase::Ended) return;
  ui::EventSystem* events = ui::EventSystem::current();
  GameObject* control = events ? events->currentSelectedGameObject() : nullptr;
  if (!control || !SoundManager::Instance) return;
  const auto* alias = control->GetComponent<TouchAudioName>();
  const std::string& n = alias ? alias->name : control->name;
  // On the UI layer a name with no sound of its own falls back to ButtonPress, so a new button
  // needs no entry below.
  bool ui = control->layer == kUILayer;
  AudioClipType sound;
  if (ui && n != "Play" && n != "PlayCar" && n != "NextButton" && n != "PreviousButton") sound = AudioClipType::ButtonPress;
  else if (ui && n == "Play") sound = AudioClipType::PlayBtn;
  else if (ui && n == "PlayCar") sound = AudioClipType::PlayAndCar;
  else if ((ui && n == "NextButton") || n == "PreviousButton") sound = AudioClipType::NextButton;
  else return;
  SoundManager::Instance->PlaySFX(sound);
}

void GlobalVolumeManager::Update() {
  VehicleController* car = VehiclePackage::playerVehicle();
  // Without a player's car the effect is switched off, so it can't linger after the car is gone.
  NosEffectVolume->SetActive(car && car->boosting());
}

}  // namespace sc
