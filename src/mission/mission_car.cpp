#include "mission/mission_car.h"

#include "audio/sound_manager.h"
#include "mission/gameplay.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace sc {

void PlaceCar(VehicleController& car, glm::vec3 position, glm::quat rotation) {
  car.body().Teleport(position, rotation);
}

void AddBoost(VehicleController& car) {
  car.throttleHook = [](VehicleController& c, float throttle) {
    GlobalVolumeManager* volume = GlobalVolumeManager::Instance();
    GameObject* effect = volume ? volume->NosEffectVolume : nullptr;
    if (c.boostInput() > 0.f) {
      if (c.speedKmh() < c.settings->nosMaxSpeed)
        c.body().AddForce(c.gameObject()->forward() * c.settings->nosForceRatio, ForceMode::Acceleration);
      if (effect) effect->SetActive(true);
      return 1.f;
    }
    if (effect) effect->SetActive(false);
    return throttle;
  };
}

// ---- loose wheel pieces ----

DestructableWheels::DestructableWheels() { RegisterInvokable("ResetWheels", [this] { ResetWheels(); }); }

void DestructableWheels::DestroyWheels() {
  for (size_t i = 0; i < Wheels.size(); ++i) {
    Wheels[i]->SetActive(true);
    wheelRigidbodies[i]->SetKinematic(false);
    wheelRigidbodies[i]->AddForce({0.f, -30.f, 0.f}, ForceMode::Impulse);
  }
  Invoke("ResetWheels", 3.f);
}

void DestructableWheels::ResetWheels() {
  for (size_t i = 0; i < Wheels.size(); ++i) {
    wheelRigidbodies[i]->SetKinematic(true);
    Wheels[i]->SetActive(false);
    wheelRigidbodies[i]->Teleport(wheelTransforms[i]->position(), wheelTransforms[i]->rotation());
  }
}

// ---- the crash ----

void CarCrash::Awake() {
  gameplay = Gameplay::Instance;
  soundManager = SoundManager::Instance;
  wheels = DestructableWheels::Instance;
}

void CarCrash::SetDestroyed(bool destroyed) {
  IsCarDestroyed = destroyed;
  GetComponent<VehicleController>()->crashed = destroyed;  // the follow camera reads it
}

void CarCrash::DestroyCar() {
  auto* car = GetComponent<VehicleController>();
  SetDestroyed(true);
  gameplay->gamePaused = true;
  soundManager->PauseMusic();
  soundManager->PlayCarSounds = false;
  gameplay->MainPanel->SetActive(false);
  car->holdFullBrake = true;
  soundManager->PlaySFX(AudioClipType::Blast);
  if (GameplayParticleSystems::Instance) GameplayParticleSystems::Instance->PlayCarHitFire();
  car->body().AddForce({0.f, -200.f, 0.f}, ForceMode::Impulse);
  SetWheels(false);
  wheels->DestroyWheels();
}

void CarCrash::SetWheels(bool setActive) {
  auto* car = GetComponent<VehicleController>();
  for (int i = 0; i < 4; ++i) car->SetWheelVisible(i, setActive);  // FL, FR, RL, RR
  if (!setActive) StartRoutine(AfterCrash());
}

Routine CarCrash::AfterCrash() {
  co_await WaitForSeconds{2.f};
  gameplay->RespawnPlayer();
  GetComponent<VehicleController>()->holdFullBrake = false;
  co_await WaitForSeconds{2.f};
  SetDestroyed(false);
  SetWheels(true);
}

// ---- trigger volumes ----

void PlayerCollider::Start() {
  soundManager = SoundManager::Instance;
  gameplay = Gameplay::Instance;
  level = Level::Instance;
  gameObject()->tag = "Player";
}

void PlayerCollider::OnTriggerEnter(GameObject& v) {
  if (gameplay->gamePaused) return;
  if (v.tag == "checkpoint") {
    level->CurrentSpawnPoint = &v;
    v.SetActive(false);
    soundManager->PlaySFX(AudioClipType::Checkpoint);
  } else if (v.tag == "Respawner") {
    if (isRespawning) return;
    isRespawning = true;
    StartRoutine(IsRespawningRoutine());
    gameplay->RespawnPlayer();
  } else if (v.tag == "Finish") {
    if (!gameplay->missionCompleted) gameplay->MissionComplete();
  } else if (v.tag == "Hurdle") {
    if (isRespawning) return;
    isRespawning = true;
    GetComponent<CarCrash>()->DestroyCar();
    StartRoutine(IsRespawningRoutine());
  }
}

Routine PlayerCollider::IsRespawningRoutine() {
  co_await WaitForSeconds{3.f};
  isRespawning = false;
}

}  // namespace sc
