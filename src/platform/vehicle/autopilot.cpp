#include "platform/vehicle/autopilot.h"

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

// The course is followed in plan: jumps and landings change only the height.
glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

// Where p falls along a -> b, 0..1.
float Along(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  glm::vec2 d = b - a;
  float len2 = glm::dot(d, d);
  // A leg of zero length counts as already driven, so a repeated waypoint neither divides by zero
  // nor holds the car up.
  return len2 > 0.f ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 1.f;
}

}  // namespace

bool LoopLeg(const std::vector<glm::vec3>& path, int leg) {
  if (leg < 0 || leg + 1 >= static_cast<int>(path.size())) return false;
  glm::vec3 d = path[static_cast<size_t>(leg) + 1] - path[static_cast<size_t>(leg)];
  return std::fabs(d.y) > 0.6f * glm::length(Flat(d));
}

void Autopilot::OnEnable() {
  car_ = GetComponent<VehicleController>();
  if (!car_) Log::Error("Autopilot: {} has no VehicleController", gameObject()->Path());
  else car_->driver = this;
  // Plan the slowing for bends and jumps within what this car's brakes give, with a margin.
  if (car_ && car_->settings) braking = std::min(braking, 0.6f * car_->settings->brakes.brakeForce / car_->settings->mass);
  if (path.size() < 2 || speeds.size() != path.size())
    Log::Error("Autopilot: {} needs two waypoints or more and a speed for each", gameObject()->Path());
  segment_ = 0;
  finished_ = false;
}

void Autopilot::OnDisable() {
  // When another driver has taken the car since, its controls are left alone.
  if (!car_ || car_->driver.get() != this) return;
  car_->driver = nullptr;
  car_->controls = {};
}

// Measures along the polyline from the car's projection on the current leg, not from the car
// itself. With 10 m to go and a corner 4 m on, it returns the point 6 m into the next leg. The
// height stays the car's own, so hills don't affect the aim.
glm::vec3 Autopilot::PointAhead(glm::vec3 from, float distance) const {
  glm::vec2 p = Flat(from);
  glm::vec2 a = Flat(path[segment_]), b = Flat(path[segment_ + 1]);
  glm::vec2 at = a + (b - a) * Along(a, b, p);
  for (size_t i = segment_ + 1; i < path.size(); ++i) {
    glm::vec2 next = Flat(path[i]);
    float step = glm::length(next - at);
    if (step >= distance) {
      glm::vec2 q = at + (next - at) * (distance / step);
      return {q.x, from.y, q.y};
    }
    distance -= step;
    at = next;
  }
  // Past the end: keep aiming along the last leg.
  glm::vec2 last = Flat(path.back()), dir = glm::normalize(last - Flat(path[path.size() - 2]));
  glm::vec2 q = last + dir * distance;
  return {q.x, from.y, q.y};
}

float Autopilot::TargetSpeed(glm::vec3 from) const {
  glm::vec2 p = Flat(from);
  glm::vec2 a = Flat(path[segment_]), b = Flat(path[segment_ + 1]);
  glm::vec2 at = a + (b - a) * Along(a, b, p);
  float best = speeds[segment_] / 3.6f, distance = 0.f;
  for (size_t i = segment_ + 1; i < path.size() && distance < 400.f; ++i) {
    distance += glm::length(Flat(path[i]) - at);
    at = Flat(path[i]);
    float v = i + 1 == path.size() ? 0.f : speeds[i] / 3.6f;
    best = std::min(best, std::sqrt(v * v + 2.f * braking * distance));
  }
  return best;
}

void Autopilot::FixedUpdate() {
  // Held by the game (a crash, the finish), it waits to be handed the car back.
  if (!car_ || car_->driver.get() != this || path.size() < 2 || speeds.size() != path.size()) return;
  GameObject* g = car_->gameObject();
  glm::vec3 pos = g->position();
  int last = static_cast<int>(path.size()) - 2;
  while (segment_ < last && Along(Flat(path[segment_]), Flat(path[segment_ + 1]), Flat(pos)) >= 1.f) ++segment_;

  float speed = car_->speedKmh() / 3.6f;
  bool atEnd = segment_ == last && (Along(Flat(path[last]), Flat(path[last + 1]), Flat(pos)) >= 1.f ||
                                    glm::length(Flat(path.back()) - Flat(pos)) < 3.f);
  if (atEnd && std::fabs(speed) < 0.5f) finished_ = true;

  // Pure pursuit: the arc through the point ahead gives the wheel angle.
  float lookAhead = std::clamp(std::fabs(speed) * lookAheadTime, minLookAhead, maxLookAhead);
  glm::vec3 target = PointAhead(pos, lookAhead);
  glm::vec3 to = target - pos;
  float side = glm::dot(to, g->right()), ahead = glm::dot(to, g->forward());
  float alpha = std::atan2(side, ahead);
  const CarTemplate& t = *car_->settings;
  float wheelbase = std::fabs(t.wheels[0].position.z - t.wheels[2].position.z);
  float wheelAngle = std::atan(2.f * wheelbase * std::sin(alpha) / lookAhead);
  float lock = VehicleController::LockDegrees(t, std::fabs(speed) * 3.6f, false);
  float steer = std::clamp(wheelAngle / glm::radians(lock), -1.f, 1.f);

  float want = finished_ || atEnd ? 0.f : TargetSpeed(pos);
  float error = want - speed;
  float throttle = error > 0.f ? std::clamp(error * 0.5f, 0.f, 1.f) : 0.f;
  // Brakes only while rolling forward: at a standstill the brake pedal would reverse.
  float brake = error < -0.5f && speed > 0.6f ? std::clamp(-error * 0.4f, 0.f, 1.f) : 0.f;
  // In the air the pedals and the wheel turn the car: off them, it lands as it took off.
  if (car_->GroundedWheelCount() == 0) throttle = brake = steer = 0.f;
  // Into and round a loop, held straight on the throttle: it rides round.
  else if (LoopLeg(path, segment_) || (LoopLeg(path, segment_ + 1) && glm::length(Flat(path[segment_ + 1]) - Flat(pos)) < lookAhead))
    throttle = 1.f, brake = steer = 0.f;
  car_->controls = {.throttle = throttle, .brake = brake, .steer = steer, .handbrake = handbrake, .boost = boost};
}

}  // namespace sc
