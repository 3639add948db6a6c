#include "mission/ghost.h"

#include "mission/gameplay.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

#include <algorithm>

namespace sc {
namespace {

constexpr const char* kWheelNames[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
const glm::vec4 kGhostTint{0.62f, 0.84f, 1.f, 0.42f};

GhostPose PoseOf(const GameObject& g, bool world) {
  return world ? GhostPose{g.position(), g.rotation()} : GhostPose{g.localPosition, g.localRotation};
}

}  // namespace

// ---- the recorder ----

void GhostRecorder::Begin(std::string car) {
  run_ = {};
  run_.car = std::move(car);
}

// Fills every slot that has come due, so samples[k] stays at k * interval even when the clock
// jumps. With 10 samples held and t = 0.4, slots 10, 11 and 12 all get the current pose.
void GhostRecorder::Sample(const VehicleController& car, float t) {
  const auto& wheels = car.wheelObjects();
  // A sample has room for exactly four wheels; a car with another number records nothing.
  if (wheels.size() != 4) return;
  // Small slack: a clock summed from float steps lands a hair short of k * interval.
  while (run_.samples.size() < GhostRun::kMaxSamples &&
         static_cast<float>(run_.samples.size()) * run_.interval <= t + 1e-4f) {
    GhostSample s{PoseOf(*car.gameObject(), true), {}};
    for (size_t w = 0; w < 4; ++w) s.wheels[w] = PoseOf(*wheels[w], false);
    run_.samples.push_back(s);
  }
}

// ---- the replaying car ----

void GhostCar::Update() {
  if (!Gameplay::Instance) return;
  // As the player's car is drawn: between the last two physics steps.
  float behind = (1.f - PhysicsSystem::Get().interpolationAlpha()) * Time::fixedDeltaTime();
  // With a step of 0.02 s and an alpha of 0.25, the pose is taken 0.015 s behind the clock. The
  // floor of zero covers the first moments of the drive.
  Apply(std::max(0.f, Gameplay::Instance->drivingTime - behind));
  // Inside the player's car (the countdown, a respawn where the ghost waits) the body hides it,
  // yet there it costs the most pixels: not drawn.
  VehicleController* player = Gameplay::Instance->playerCar.get();
  // A replay car has no model and stops here, already posed.
  if (!model || !player) return;
  bool inside = glm::distance(player->gameObject()->position(), body->position()) < kInsideTheCar;
  // Acts only when the visibility has to change. SpawnGhost puts this component on the model's
  // parent, so Update keeps running while the model is off and can turn it on again.
  if (inside == model->activeSelf()) model->SetActive(!inside);
}

void GhostCar::Apply(float t) {
  GhostSample s = run.At(t);
  if (body) {
    body->SetPosition(s.body.position);
    body->SetRotation(s.body.rotation);
  }
  for (size_t w = 0; w < 4; ++w) {
    if (!wheels[w]) continue;
    wheels[w]->localPosition = s.wheels[w].position;
    wheels[w]->localRotation = s.wheels[w].rotation;
  }
}

void MakeTranslucent(GameObject* root) {
  std::vector<MeshRenderer*> renderers;
  root->GetComponentsInChildren(renderers, true);
  for (MeshRenderer* r : renderers) {
    r->translucent = true;
    r->castShadows = false;
    // Flat: no light or shadow taps, which is most of a pixel's cost in software GL.
    r->unlit = true;
    // Multiplies the existing colour, so a second call on the same root would tint it again: an
    // alpha of 1 becomes 0.42, then about 0.18.
    r->color *= kGhostTint;
  }
}

GameObject* SpawnGhost(GhostRun run) {
  BuildScope scope;
  GameObject* root = GameObject::Create("Ghost");
  GameObject* model = VehiclePackage::BuildCarModel(run.car, root);
  if (!model) {
    Destroy(root);
    return nullptr;
  }
  MakeTranslucent(root);
  auto* ghost = root->AddComponent<GhostCar>();
  ghost->body = root;
  ghost->model = model;
  // The names follow the wheel order of GhostSample, since Apply matches them by index.
  for (size_t w = 0; w < 4; ++w) ghost->wheels[w] = model->Find(kWheelNames[w]);
  // Moved only now, because building the model needed run.car.
  ghost->run = std::move(run);
  // Puts the ghost at its starting pose at once, without waiting for the first Update.
  ghost->Apply(0.f);
  return root;
}

}  // namespace sc
