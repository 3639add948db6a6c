/*
 * Maps the car's state to four audio sources on one object. The constructor adds them silent, and
 * each Step sets volumes and pitch and starts or stops the loops to match the car.
 */
#include "platform/vehicle/car_sound.h"

#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_source.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

#include <algorithm>

namespace sc {
namespace {

AudioSource* Source(GameObject* g, std::string_view clip, bool loop) {
  auto* s = g->AddComponent<AudioSource>();
  s->clip = AudioClips::Get(clip);
  s->loop = loop;
  s->playOnAwake = false;
  return s;
}

// Acts only on a change, so a loop already playing isn't restarted from its beginning every
// physics step.
void Keep(AudioSource* s, bool playing) {
  if (playing && !s->isPlaying()) s->Play();
  else if (!playing && s->isPlaying()) s->Stop();
}

}  // namespace

CarSound::CarSound(GameObject* soundObject)
    : object_(soundObject),
      engine_(Source(soundObject, synth::kEngineLoop, true)),
      skid_(Source(soundObject, synth::kTyreSkid, true)),
      gear_(Source(soundObject, synth::kGearChange, false)),
      boost_(Source(soundObject, synth::kBoost, true)) {}

// Lasts only until the next Step with sounds on, which activates the object again.
void CarSound::Silence() { object_->SetActive(false); }

void CarSound::Step(const VehicleController& car, bool shifted) {
  float volume = VehiclePackage::CarSoundVolume();
  bool on = volume > 0.f && VehiclePackage::CarSoundsOn();
  object_->SetActive(on);
  if (!on) return;

  // engine_loop fires 64 times a second at pitch 1: a four-cylinder at 1920 rpm.
  engine_->pitch = std::clamp(car.rpm() / (synth::kEngineLoopFiringHz * 30.f), 0.4f, 3.f);
  // 55% of the volume with the throttle released, rising to all of it at full throttle.
  engine_->volume = volume * (0.55f + 0.45f * car.throttle());
  Keep(engine_, car.engineRunning());
  // Wheels at a quarter of the effects volume when the engine is at a half of it.
  skid_->volume = volume * 0.5f * car.skid();
  Keep(skid_, car.skid() > 0.02f);
  boost_->volume = volume * 0.7f;
  Keep(boost_, car.boostInput() > 0.f);
  // A one-shot, because the clunk is an event and not a state to keep playing.
  if (shifted) gear_->PlayOneShot(gear_->clip, volume * 0.6f);
}

}  // namespace sc
