#include "mission/mission_car.h"

#include "audio/sound_manager.h"
#include "mission/gameplay.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/vehicle/vehicle_controller.h"

#include <glm/gtc/matrix_transform.hpp>

#include <limits>

namespace sc {

void PlaceCar(VehicleController& car, glm::vec3 position, glm::quat rotation) {
  car.body().Teleport(position, rotation);
}

namespace {

constexpr glm::vec4 kLampGlow{1.f, 0.96f, 0.82f, 1.f};
constexpr glm::vec3 kBeam{1.f, 0.92f, 0.7f};
constexpr float kBeamAlpha = 0.6f;   // at the bumper, on the middle line
constexpr float kBeamLength = 20.f;
constexpr float kBeamSpread = 7.f;   // width at the far end

// The model's drawn extent in its own frame.
Bounds ModelBounds(GameObject* model) {
  std::vector<MeshRenderer*> renderers;
  model->GetComponentsInChildren(renderers);
  glm::mat4 toModel = glm::inverse(model->WorldMatrix());
  // Inside out to start with, so the first mesh sets both corners. With no mesh at all it stays
  // that way, which AddHeadlights tests for as min.x > max.x.
  Bounds all{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
  for (MeshRenderer* r : renderers) {
    if (!r->mesh) continue;
    Bounds b = r->mesh->bounds().Transformed(toModel * r->gameObject()->WorldMatrix());
    all.min = glm::min(all.min, b.min);
    all.max = glm::max(all.max, b.max);
  }
  return all;
}

// A flat trapezoid from the bumper forward, brightest near the car on its middle line and
// fading to nothing at the far end and the sides: blended over the road it reads as lit.
std::shared_ptr<Mesh> Beam(float nearWidth) {
  constexpr int kRows = 6, kColumns = 5;
  auto m = std::make_shared<Mesh>();
  for (int r = 0; r <= kRows; ++r) {
    float t = static_cast<float>(r) / kRows;
    float width = glm::mix(nearWidth, kBeamSpread, t);
    for (int c = 0; c <= kColumns; ++c) {
      // u runs from -1 to 1 across the beam. Five columns put no vertex on the middle line; the
      // nearest, at u = 0.2, gets 0.96 of the alpha, so 0.576 at the bumper.
      float u = static_cast<float>(c) / kColumns * 2.f - 1.f;
      m->positions.push_back({u * width * 0.5f, 0.f, t * kBeamLength});
      m->normals.push_back({0.f, 1.f, 0.f});
      float along = 1.f - t * t * t, across = 1.f - u * u;
      m->colors.push_back(glm::vec4(kBeam, kBeamAlpha * along * across));
    }
  }
  for (uint32_t r = 0; r < kRows; ++r) {
    for (uint32_t c = 0; c < kColumns; ++c) {
      // Each row holds kColumns + 1 = 6 vertices, so the quad at row 1, column 2 has a = 8, b = 9,
      // d = 14 and e = 15.
      uint32_t a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
      m->indices.insert(m->indices.end(), {a, d, b, b, d, e});  // facing up
    }
  }
  m->Changed();
  return m;
}

}  // namespace

void AddHeadlights(GameObject* model) {
  Bounds b = ModelBounds(model);
  if (b.min.x > b.max.x) return;  // nothing drawn to light
  glm::vec3 size = b.max - b.min;
  // Shares of the model's size, so the lamps keep their proportions on other models: a car 2 wide
  // has them centred 0.64 to either side.
  float y = b.min.y + size.y * 0.4f, x = size.x * 0.32f;
  glm::vec3 lamp(size.x * 0.18f, size.y * 0.08f, 0.06f);
  auto box = Mesh::Box(lamp);
  GameObject* lamps = GameObject::Create("Headlamps", model);
  auto* glow = lamps->AddComponent<MeshRenderer>();
  glow->mesh = Mesh::Merge({{box, glm::translate(glm::mat4(1.f), {-x, y, b.max.z})},
                            {box, glm::translate(glm::mat4(1.f), {x, y, b.max.z})}});
  glow->color = kLampGlow;
  glow->unlit = true;
  glow->castShadows = false;

  GameObject* beam = GameObject::Create("HeadlightBeam", model);
  // Loaded on its springs, the model's floor sits a little below the road.
  beam->localPosition = {0.f, b.min.y + 0.15f, b.max.z};
  auto* pool = beam->AddComponent<MeshRenderer>();
  pool->mesh = Beam(size.x * 0.8f);
  pool->translucent = true;
  pool->unlit = true;
  pool->castShadows = false;
}

void RestartCar(VehicleController& car, glm::vec3 position, glm::quat rotation) {
  if (auto* crash = car.GetComponent<CarCrash>()) crash->Restart();
  if (auto* pieces = car.GetComponent<DestructableWheels>()) pieces->Restart();
  if (auto* collider = car.GetComponent<PlayerCollider>()) collider->Restart();
  car.holdFullThrottle = car.holdFullBrake = car.holdFullRightSteering = false;
  car.Freeze();
  PlaceCar(car, position, rotation);
  car.ResetDrive();
}

// ---- loose wheel pieces ----

DestructableWheels::DestructableWheels() { RegisterInvokable("ResetWheels", [this] { ResetWheels(); }); }

// The three lists run in parallel: index i means the same wheel in each, so they need the same
// length and order.
void DestructableWheels::DestroyWheels() {
  for (size_t i = 0; i < Wheels.size(); ++i) {
    Wheels[i]->SetActive(true);
    wheelRigidbodies[i]->SetKinematic(false);
    wheelRigidbodies[i]->AddForce({0.f, -30.f, 0.f}, ForceMode::Impulse);
  }
  Invoke("ResetWheels", 3.f);
}

void DestructableWheels::Restart() {
  if (!IsInvoking("ResetWheels")) return;  // none thrown off (never shown, their bodies never woke)
  CancelInvoke("ResetWheels");
  ResetWheels();
}

void DestructableWheels::ResetWheels() {
  for (size_t i = 0; i < Wheels.size(); ++i) {
    // Kinematic again before the move, so physics doesn't carry the piece away from its mount.
    wheelRigidbodies[i]->SetKinematic(true);
    Wheels[i]->SetActive(false);
    wheelRigidbodies[i]->Teleport(wheelTransforms[i]->position(), wheelTransforms[i]->rotation());
  }
}

// ---- the crash ----

void CarCrash::Awake() {
  // DestructableWheels sets its Instance in its own Awake, so it has to wake before this.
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
  // OnTriggerEnter returns at once while this is set, so the wreck sets off no checkpoint, finish
  // or second hurdle.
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
  // Only hiding starts the routine. AfterCrash ends with SetWheels(true), which would otherwise
  // start it all over again.
  if (!setActive) StartRoutine(AfterCrash());
}

void CarCrash::Restart() {
  StopAllRoutines();
  SetDestroyed(false);
  auto* car = GetComponent<VehicleController>();
  for (int i = 0; i < 4; ++i) car->SetWheelVisible(i, true);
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
  // A finished mission is over like a failed one (which holds gamePaused): rolling on into a
  // hurdle or the void must not take a life and put the driving panel over the end panels.
  if (gameplay->gamePaused || gameplay->missionCompleted) return;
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
    gameplay->MissionComplete();
  } else if (v.tag == "Hurdle") {
    if (isRespawning) return;
    isRespawning = true;
    GetComponent<CarCrash>()->DestroyCar();
    StartRoutine(IsRespawningRoutine());
  }
}

void PlayerCollider::Restart() {
  StopAllRoutines();
  isRespawning = false;
}

Routine PlayerCollider::IsRespawningRoutine() {
  co_await WaitForSeconds{3.f};
  isRespawning = false;
}

}  // namespace sc
