#include "platform/camera/player_camera.h"

#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
constexpr float kSnapDistance = 40.f;  // farther than this from its place, the camera cuts
// Farther than the near plane's corners reach from the eye (0.1 m at 60 degrees and 16:9: 0.16 m).
constexpr float kNearReach = 0.2f;

// Share of the remaining gap to close in dt, independent of how the time is cut into frames:
// sharpness 7 over 0.1 s gives about 0.5, and a dt of 0 gives no movement.
float Blend(float sharpness, float dt) { return 1.f - std::exp(-sharpness * dt); }

// Unit direction `from` turned the fraction t of the way to `to`.
glm::vec3 Toward(glm::vec3 from, glm::vec3 to, float t) {
  float cosine = std::clamp(glm::dot(from, to), -1.f, 1.f);
  if (cosine > 0.99999f) return to;
  glm::vec3 axis = glm::cross(from, to);
  if (glm::length(axis) < 1e-6f) axis = glm::cross(from, std::fabs(from.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1));
  return glm::normalize(glm::angleAxis(std::acos(cosine) * t, glm::normalize(axis)) * from);
}

float Smoothstep(float lo, float hi, float x) {
  float t = std::clamp((x - lo) / (hi - lo), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

}  // namespace

void PlayerCamera::OnEnable() { Active = this; }

Registration PlayerCamera::RegisterMode(std::string name, ModeUpdate update) {
  return modes_.Add({std::move(name), std::move(update)});
}

const PlayerCamera::Mode* PlayerCamera::FindMode(std::string_view name) {
  return modes_.Find([name](const Mode& m) { return m.name == name; });
}

glm::vec3 PlayerCamera::CarPosition(const VehicleController& car) const {
  return car.body().renderPosition();
}

void PlayerCamera::LookAt(glm::vec3 point, glm::vec3 up) {
  glm::vec3 dir = point - gameObject()->position();
  if (glm::length(dir) < 1e-4f) return;
  dir = glm::normalize(dir);
  if (std::fabs(glm::dot(dir, up)) > 0.999f) up = std::fabs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : kUp;
  gameObject()->SetRotation(glm::quatLookAtLH(dir, up));
}

void PlayerCamera::SetMode(std::string_view mode) {
  if (mode != "TPS" && mode != "CINEMATIC" && !FindMode(mode)) {
    Log::Error("PlayerCamera: no camera mode named {}", mode);
    return;
  }
  // The chase takes over from another mode's shot with a cut: easing in from there (a close-up
  // beside a wheel) would sweep the camera through the car.
  if (mode == "TPS" && mode_ != "TPS") placed_ = false;
  mode_ = std::string(mode);
}

void PlayerCamera::SetCinematic(bool on) {
  // Only the change from off to on restarts the shots; switching on again while on leaves the
  // running shot alone.
  if (on && !rig_) {
    shot_ = 0;
    shotTime_ = 0.f;
  }
  rig_ = on;
}

void PlayerCamera::NextShot() {
  shot_ = (shot_ + 1) % kShotCount;
  shotTime_ = 0.f;
}

void PlayerCamera::LateUpdate() {
  VehicleController* car = VehiclePackage::playerVehicle();
  if (!car) return;
  float dt = Time::deltaTime();
  if (mode_ == "TPS") Chase(*car, dt);
  else if (mode_ == "CINEMATIC") Film(*car, dt);
  else if (const Mode* m = FindMode(mode_)) m->update(*this, *car, dt);
}

// Pulls a camera place in front of whatever solid or blocker lies between the car and it, and
// closer still while a surface it only grazes reaches the near plane.
glm::vec3 PlayerCamera::KeepClear(glm::vec3 from, glm::vec3 to) const {
  const int solids = ~(1 << kVehicleLayer), blockers = 1 << kCameraBlockerLayer;
  glm::vec3 d = to - from;
  float len = glm::length(d);
  RaycastHit hit;
  if (len > 0.01f && Physics::Raycast(from, d, len, hit, solids, blockers))
    to = from + d / len * std::max(0.3f, hit.distance - 0.3f);
  if (!Physics::CheckSphere(to, kNearReach, solids, blockers)) return to;
  // The way back to `from` is clear, so the clear part of it begins somewhere between.
  float clear = 1.f, grazing = 0.f;
  for (int i = 0; i < 6; ++i) {
    float t = 0.5f * (clear + grazing);
    (Physics::CheckSphere(glm::mix(to, from, t), kNearReach, solids, blockers) ? grazing : clear) = t;
  }
  return glm::mix(to, from, clear);
}

void PlayerCamera::Chase(VehicleController& car, float dt) {
  glm::vec3 carPos = CarPosition(car);
  glm::quat turn = car.body().renderRotation();
  glm::vec3 nose = turn * glm::vec3(0, 0, 1), carUp = turn * kUp;
  glm::vec3 vel = car.body().velocity();
  bool grounded = car.GroundedWheelCount() >= 2;
  // Upright the chase keeps the world's up, so the horizon holds still over bumps and banks;
  // tipped far over on the road (a wall, a loop) it takes the car's; in the air it levels out.
  float lean = grounded && !car.crashed ? Smoothstep(0.45f, 1.05f, std::acos(std::clamp(carUp.y, -1.f, 1.f))) : 0.f;
  glm::vec3 up = lean >= 1.f ? carUp : glm::normalize(glm::mix(kUp, carUp, lean));
  up_ = placed_ ? Toward(up_, up, Blend(upSharpness, dt)) : up;
  glm::vec3 across = nose - up_ * glm::dot(nose, up_);
  if (!car.crashed && glm::length(across) > 0.2f) {
    across = glm::normalize(across);
    heading_ = placed_ ? Toward(heading_, across, Blend(turnSharpness, dt)) : across;
  }
  heading_ = heading_ - up_ * glm::dot(heading_, up_);
  heading_ = glm::length(heading_) > 1e-3f ? glm::normalize(heading_) : glm::normalize(across);

  // Leaning with the car it closes in: inside a loop a place 6.5 m back would lie beyond the
  // road, and the view from there would be all track.
  float tilt = 1.f - glm::dot(up_, kUp);  // 0 upright .. 2 upside down
  float speed = glm::length(vel - up_ * glm::dot(vel, up_));
  float back = glm::mix(distance + speed * 0.03f, distance * 0.6f, std::min(tilt * 2.f, 1.f));
  glm::vec3 focus = carPos + up_ * lookHeight;
  glm::vec3 place = KeepClear(focus, carPos - heading_ * back + up_ * height);

  GameObject* g = gameObject();
  bool snap = !placed_ || glm::length(g->position() - place) > kSnapDistance;
  // Easing in, it trails its place: on a crest or a dip the road may come up to where it is.
  g->SetPosition(snap ? place : KeepClear(focus, glm::mix(g->position(), place, Blend(followSharpness, dt))));
  placed_ = true;
  glm::vec3 ahead = car.crashed ? glm::vec3(0.f) : heading_ * std::min(speed * lookAhead, 6.f);
  // Falling, it looks down to where the car will come down.
  if (!grounded && !car.crashed) ahead += up_ * std::clamp(glm::dot(vel, up_) * lookAhead, -4.f, 0.f);
  LookAt(focus + ahead, up_);
}

void PlayerCamera::Film(VehicleController& car, float dt) {
  shotTime_ += dt;
  float t = shotTime_;
  glm::vec3 carPos = CarPosition(car);
  glm::quat rot = car.body().renderRotation();
  glm::vec3 right = rot * glm::vec3(1, 0, 0), fwd = rot * glm::vec3(0, 0, 1);
  glm::vec3 place, look = carPos + kUp * 0.6f;
  switch (rig_ ? shot_ : 2) {
    case 0:  // low in front, easing back
      place = carPos + fwd * (5.f + 0.4f * t) + kUp * 0.45f + right * 0.8f;
      break;
    case 1:  // alongside, dollying from the nose to the tail
      place = carPos + right * 3.8f + fwd * (2.5f - 1.2f * t) + kUp * 1.0f;
      break;
    case 2: {  // high, circling
      float a = 0.8f + 0.25f * t;
      place = carPos + (right * std::sin(a) + fwd * std::cos(a)) * 9.f + kUp * 5.f;
      break;
    }
    default:  // close on the front wheel
      place = carPos + fwd * 2.6f - right * 1.9f + kUp * 0.5f;
      look = carPos + fwd * 1.3f - right * 0.8f + kUp * 0.35f;
      break;
  }
  gameObject()->SetPosition(KeepClear(look, place));
  LookAt(look);
  // The chase swings in from here to behind the car.
  if (glm::length(glm::vec2(fwd.x, fwd.z)) > 0.2f) heading_ = glm::normalize(glm::vec3(fwd.x, 0.f, fwd.z));
  up_ = kUp;
}

}  // namespace sc
