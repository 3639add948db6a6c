#include "check/keyboard_driver.h"

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

constexpr std::string_view kSource = "keyboard";  // the keys come in as the keyboard's
constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
constexpr float kEyeHeight = 2.4f;  // the chase camera's, over the car
constexpr float kRoadSide = 2.5f;   // m either side of a path point that is still its road
constexpr double kAccelSpan = 0.1;  // s of game time over which it sees the speed change

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

// Where p falls along a -> b, 0..1.
float Along(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  glm::vec2 d = b - a;
  float len2 = glm::dot(d, d);
  return len2 > 0.f ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 1.f;
}

// Turned to the right by `angle` radians, in plan.
glm::vec2 TurnRight(glm::vec2 v, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

bool Within(const GameObject* g, const GameObject* root) {
  for (; g; g = g->parent())
    if (g == root) return true;
  return false;
}

}  // namespace

void KeyboardDriver::OnEnable() {
  car_ = GetComponent<VehicleController>();
  if (!car_) Log::Error("KeyboardDriver: {} has no VehicleController", gameObject()->Path());
  if (path.size() < 2 || speeds.size() != path.size())
    Log::Error("KeyboardDriver: {} needs two points or more and a speed for each", gameObject()->Path());
  seen_.clear();
  segment_ = known_ = 0;
  wheel_ = 0.f;
  key_ = tapLeft_ = cycleLeft_ = 0;
  throttle_ = brake_ = boost_ = handbrake_ = false;
}

void KeyboardDriver::OnDisable() { Input::ClearSource(kSource); }

void KeyboardDriver::Update() {
  if (!car_ || path.size() < 2 || speeds.size() != path.size() || Time::deltaTime() <= 0.f) return;
  int last = static_cast<int>(path.size()) - 2;
  glm::vec2 at = Flat(gameObject()->position());
  while (segment_ < last && Along(Flat(path[segment_]), Flat(path[segment_ + 1]), at) >= 1.f) ++segment_;

  seen_.push_back(Look());
  known_ = seen_.back().lastVisible;
  // A person reacts in real time, also while a cut-scene slows the game down.
  const double now = Time::unscaledTime();
  size_t then = 0;
  for (size_t i = seen_.size(); i-- > 0;)
    if (seen_[i].realTime <= now - reactionTime + 1e-6) {
      then = i;
      break;
    }
  size_t before = then;
  while (before > 0 && seen_[then].gameTime - seen_[before].gameTime < kAccelSpan) --before;
  seen_.erase(seen_.begin(), seen_.begin() + static_cast<long>(before));
  then -= before;
  const Seen& a = seen_[then];
  const Seen& b = seen_.front();
  double span = a.gameTime - b.gameTime;
  float accel = 0.f;
  if (span > 0.0 && !a.airborne) accel = glm::dot(a.velocity - b.velocity, a.forward) / static_cast<float>(span);
  Decide(a, accel);
}

KeyboardDriver::Seen KeyboardDriver::Look() const {
  Seen s;
  s.realTime = Time::unscaledTime();
  s.gameTime = Time::time();
  s.position = gameObject()->position();
  s.velocity = car_->body().velocity();
  s.forward = gameObject()->forward();
  glm::vec3 spin = car_->body().angularVelocity();
  s.yawRate = glm::dot(spin, kUp);
  s.pitchRate = -glm::dot(spin, gameObject()->right());
  s.airborne = car_->GroundedWheelCount() == 0;
  s.segment = segment_;
  s.lastVisible = std::max(known_, LastVisible(s.position, segment_));
  return s;
}

bool KeyboardDriver::InSight(glm::vec3 eye, glm::vec3 point) const {
  glm::vec3 to = point - eye;
  float left = glm::length(to);
  if (left <= 0.f) return true;
  glm::vec3 dir = to / left;
  RaycastHit hit;
  // The camera looks over the car: the car itself hides nothing.
  for (int tries = 0; tries < 4 && Physics::Raycast(eye, dir, left, hit); ++tries) {
    if (!Within(hit.gameObject, gameObject())) return false;
    eye = hit.point + dir * 0.05f;
    left -= hit.distance + 0.05f;
    if (left <= 0.f) return true;
  }
  return true;
}

int KeyboardDriver::LastVisible(glm::vec3 from, int segment) const {
  glm::vec3 eye = from + kUp * kEyeHeight;
  glm::vec2 a = Flat(path[segment]), b = Flat(path[segment + 1]);
  glm::vec2 at = a + (b - a) * Along(a, b, Flat(from));
  float distance = 0.f;
  int visible = segment;
  for (int i = segment + 1; i < static_cast<int>(path.size()); ++i) {
    distance += glm::length(Flat(path[i]) - at);
    at = Flat(path[i]);
    if (distance > viewDistance) break;
    // The road is seen there when its middle or either side is: a post or a crate does not
    // hide a road, a crest or a wall does.
    glm::vec2 leg = Flat(path[i] - path[i - 1]);
    glm::vec2 side = glm::length(leg) > 0.f ? glm::normalize(glm::vec2(leg.y, -leg.x)) * kRoadSide : glm::vec2(0.f);
    glm::vec3 across{side.x, 0.f, side.y};
    glm::vec3 p = path[i] + kUp * 0.5f;
    if (!InSight(eye, p) && !InSight(eye, p + across) && !InSight(eye, p - across)) break;
    visible = i;
  }
  return visible;
}

KeyboardDriver::Guess KeyboardDriver::CarryForward(const Seen& then, float accel) const {
  Guess g;
  glm::vec3 vel = then.velocity;
  g.position = then.position;
  g.forward = glm::normalize(Flat(then.forward) + glm::vec2(1e-6f, 0.f));
  const float ahead = anticipate ? static_cast<float>(Time::time() - then.gameTime) : 0.f;  // what went by since
  constexpr int kSteps = 5;
  const float h = ahead / kSteps;
  for (int i = 0; i < kSteps; ++i) {
    float turn = then.yawRate * h;
    glm::vec2 v = TurnRight(Flat(vel), turn) + g.forward * accel * h;
    g.forward = TurnRight(g.forward, turn);
    vel = {v.x, then.airborne ? vel.y + kGravity.y * h : vel.y, v.y};
    g.position += vel * h;
  }
  g.speed = glm::dot(Flat(vel), g.forward);
  g.pitch = std::asin(std::clamp(then.forward.y, -1.f, 1.f)) + then.pitchRate * ahead;
  return g;
}

// `distance` on along the road it has seen from `from`; past that, on along the road it is on.
glm::vec2 KeyboardDriver::Aim(glm::vec2 from, int segment, int lastSeen, float distance) const {
  glm::vec2 at = from;
  for (int i = segment + 1; i <= lastSeen; ++i) {
    glm::vec2 next = Flat(path[i]);
    float step = glm::length(next - at);
    if (step >= distance) return at + (next - at) * (distance / step);
    distance -= step;
    at = next;
  }
  int to = std::max(lastSeen, segment + 1);
  glm::vec2 dir = Flat(path[to]) - Flat(path[to - 1]);
  return glm::length(dir) > 0.f ? at + glm::normalize(dir) * distance : at;
}

// Slow enough for every stretch it has seen to brake down to it in time.
float KeyboardDriver::TargetSpeed(glm::vec2 from, int segment, int lastSeen) const {
  const CarTemplate& t = *car_->settings;
  float braking = std::min(7.f, 0.6f * t.brakes.brakeForce / t.mass);
  float want = SpeedFrom(segment), distance = 0.f;
  for (int i = segment + 1; i <= lastSeen; ++i) {
    distance += glm::length(Flat(path[i]) - from);
    from = Flat(path[i]);
    float v = SpeedFrom(i);
    want = std::min(want, std::sqrt(v * v + 2.f * braking * distance));
  }
  return want;
}

float KeyboardDriver::SpeedFrom(int point) const {
  int last = static_cast<int>(path.size()) - 1;
  return speeds[static_cast<size_t>(std::min(point, last - 1))] / 3.6f;  // the last point is no stop
}

// One tap per cycle of real time, planned at its start: the length whose turn of the wheel, as
// the keys ease it, comes closest on average over the cycle to the turn it wants.
int KeyboardDriver::Tap(float wantDeg, float kmh) {
  const CarTemplate& t = *car_->settings;
  const float dt = Time::deltaTime(), realDt = std::max(Time::unscaledDeltaTime(), 1e-4f);
  const int cycle = std::max(1, static_cast<int>(std::lround(tapCycle / realDt)));
  if (cycleLeft_ <= 0) {
    cycleLeft_ = cycle;
    const float lock = VehicleController::LockDegrees(t, kmh, false);
    const int dir = wantDeg > 0.f ? 1 : -1;
    const int shortest = std::clamp(static_cast<int>(std::lround(shortestTap / realDt)), 1, cycle);
    float bestError = 1e9f;
    int best = 0;
    for (int hold = 0; hold <= cycle; hold = hold == 0 ? shortest : hold + 1) {
      float w = wheel_, sum = 0.f;
      for (int f = 0; f < cycle; ++f) {
        w = VehicleController::EaseSteer(t, w, f < hold ? static_cast<float>(dir) : 0.f, f < hold, kmh, dt);
        sum += w;
      }
      float error = std::fabs(sum / static_cast<float>(cycle) * lock - wantDeg);
      if (error < bestError - 1e-4f) bestError = error, best = hold;
    }
    key_ = best > 0 ? dir : 0;
    tapLeft_ = best;
  }
  int steer = tapLeft_ > 0 ? key_ : 0;
  tapLeft_ = std::max(0, tapLeft_ - 1);
  --cycleLeft_;
  wheel_ = VehicleController::EaseSteer(t, wheel_, static_cast<float>(steer), steer != 0, kmh, dt);
  return steer;
}

void KeyboardDriver::Decide(const Seen& then, float accel) {
  const CarTemplate& t = *car_->settings;
  Guess now = CarryForward(then, accel);

  int seg = then.segment;
  int lastSeen = std::max(then.lastVisible, seg);
  int lastLeg = static_cast<int>(path.size()) - 2;
  while (seg < std::min(lastSeen, lastLeg) && Along(Flat(path[seg]), Flat(path[seg + 1]), Flat(now.position)) >= 1.f)
    ++seg;
  glm::vec2 a = Flat(path[seg]), b = Flat(path[seg + 1]);
  glm::vec2 onPath = a + (b - a) * Along(a, b, Flat(now.position));

  // Pure pursuit: the arc through the point ahead gives the wheel angle it wants.
  float lookAhead = std::clamp(std::fabs(now.speed) * lookAheadTime, minLookAhead, maxLookAhead);
  glm::vec2 to = Aim(onPath, seg, lastSeen, lookAhead) - Flat(now.position);
  glm::vec2 right{now.forward.y, -now.forward.x};
  float alpha = std::atan2(glm::dot(to, right), glm::dot(to, now.forward));
  float wheelbase = std::fabs(t.wheels[0].position.z - t.wheels[2].position.z);
  // Lined up for a loop and round it, a person lets go of the wheel and keeps the throttle down.
  bool looping = !then.airborne && (LoopLeg(path, seg) || (LoopLeg(path, seg + 1) &&
                                                           glm::length(Flat(path[seg + 1]) - Flat(now.position)) < lookAhead));
  float wantDeg = looping ? 0.f : glm::degrees(std::atan(2.f * wheelbase * std::sin(alpha) / lookAhead));
  int steer = Tap(wantDeg, std::fabs(now.speed) * 3.6f);

  float speed = now.speed, want = TargetSpeed(onPath, seg, lastSeen);
  if (looping) {
    throttle_ = true;
    brake_ = boost_ = handbrake_ = false;
  } else if (then.airborne) {
    // Lined up with the road it will land on: the throttle dips the nose, the brake lifts it.
    glm::vec3 leg = path[seg + 1] - path[seg];
    float slope = std::clamp(std::atan2(leg.y, std::max(glm::length(Flat(leg)), 1e-3f)), glm::radians(-25.f),
                             glm::radians(25.f));
    throttle_ = now.pitch > slope + glm::radians(5.f);
    brake_ = now.pitch < slope - glm::radians(5.f);
    boost_ = handbrake_ = false;
  } else {
    // On and off around the speed it wants, each pedal held a while rather than flickered.
    if (speed < want - 0.3f) throttle_ = true;
    else if (speed > want) throttle_ = false;
    if (speed > want + 1.5f && speed > 1.f) brake_ = true;
    else if (speed < want + 0.3f) brake_ = false;
    if (brake_) throttle_ = false;
    // Boost on a straight well short of the speed; the handbrake to swing round a tight turn.
    if (throttle_ && speed > 5.f && speed < want - 6.f && std::fabs(wantDeg) < 2.f) boost_ = true;
    else if (!throttle_ || speed > want - 2.f || std::fabs(wantDeg) > 4.f) boost_ = false;
    handbrake_ = speed > 8.f && speed < 16.f && std::fabs(alpha) > glm::radians(60.f);
  }
  Press(steer);
}

void KeyboardDriver::Press(int steer) const {
  Input::SetHeld(kSource, inputs::SteerLeft, steer < 0);
  Input::SetHeld(kSource, inputs::SteerRight, steer > 0);
  Input::SetHeld(kSource, inputs::Throttle, throttle_);
  Input::SetHeld(kSource, inputs::Brake, brake_);
  Input::SetHeld(kSource, inputs::Boost, boost_);
  Input::SetHeld(kSource, inputs::Handbrake, handbrake_);
}

}  // namespace sc
