#include "platform/vehicle/vehicle_controller.h"

#include "platform/core/time.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_sound.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sc {
namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
constexpr float kRadPerSecToRpm = 60.f / (2.f * 3.14159265f);
constexpr float kDriveEfficiency = 0.9f;
constexpr float kShiftTime = 0.18f;     // drive cut while changing up
constexpr float kReverseTopKmh = 30.f;
constexpr float kMaxAirSpin = 3.f;      // rad/s; more in the air is unreadable
constexpr float kAirRighting = 3.f;     // rad/s² per unit of tilt
constexpr float kAirTiltDamping = 1.2f;  // 1/s on pitch and roll spin
constexpr float kFlipAfter = 2.5f;      // seconds on the roof before the car rights itself
// The bump stop under each wheel, per kg of car: it holds a loop's five g within a centimetre.
constexpr float kBumpFrom = 0.85f;       // of the travel
constexpr float kBumpStiffness = 2000.f;  // N/m
constexpr float kBumpDamping = 25.f;      // N·s/m

float MoveTowards(float from, float to, float step) {
  return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

// Wheel rays that see neither the car itself nor trigger volumes. Each ray's hit is kept, in
// cast order, for the friction step.
struct WheelRaycaster : btVehicleRaycaster {
  btCollisionWorld* world = nullptr;
  const btCollisionObject* self = nullptr;
  std::vector<const btCollisionObject*> hits;
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    SolidRay cb(from, to, kAllLayers, self);
    world->rayTest(from, to, cb);
    hits.push_back(cb.hasHit() ? cb.m_collisionObject : nullptr);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }
};

// Bullet's raycast vehicle takes every ground as fixed. On a moving kinematic body (a platform)
// the tyres grip relative to that body instead, so it carries the car rather than sliding
// away under it.
class CarriedVehicle : public btRaycastVehicle {
 public:
  CarriedVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, WheelRaycaster* raycaster)
      : btRaycastVehicle(tuning, chassis, raycaster), raycaster_(raycaster) {}

  void updateVehicle(btScalar step) override {
    raycaster_->hits.clear();  // this update casts each wheel's ray once, in wheel order
    btRaycastVehicle::updateVehicle(step);
    BumpStops(step);
  }

  // Bullet's spring stops pushing at full travel, and a loop or a hard landing loads a car well
  // past that: the body would sink onto the road and through it. A stiff bump stop at the end
  // of the travel takes the rest, so the car rides on its wheels.
  void BumpStops(btScalar step) {
    btRigidBody* body = getRigidBody();
    if (body->getInvMass() <= 0.f) return;
    for (int i = 0; i < getNumWheels(); ++i) {
      const btWheelInfo& w = getWheelInfo(i);
      if (!w.m_raycastInfo.m_isInContact) continue;
      btVector3 toGround = w.m_raycastInfo.m_contactPointWS - w.m_raycastInfo.m_hardPointWS;
      btScalar length = toGround.dot(w.m_raycastInfo.m_wheelDirectionWS) - w.m_wheelsRadius;
      btScalar past = w.getSuspensionRestLength() - w.m_maxSuspensionTravelCm * 0.01f * kBumpFrom - length;
      if (past <= 0.f) continue;
      btScalar perKg = kBumpStiffness * past - kBumpDamping * std::min(w.m_suspensionRelativeVelocity, 0.f);
      btVector3 at = w.m_raycastInfo.m_contactPointWS - body->getCenterOfMassPosition();
      body->applyImpulse(w.m_raycastInfo.m_contactNormalWS * (perKg / body->getInvMass() * step), at);
    }
  }

  void updateFriction(btScalar step) override {
    for (int i = 0; i < getNumWheels() && i < static_cast<int>(raycaster_->hits.size()); ++i) {
      btWheelInfo& w = getWheelInfo(i);
      const btCollisionObject* hit = raycaster_->hits[static_cast<size_t>(i)];
      auto* ground = hit ? const_cast<btRigidBody*>(btRigidBody::upcast(hit)) : nullptr;
      if (!w.m_raycastInfo.m_isInContact || !ground || !ground->isKinematicObject()) continue;
      w.m_raycastInfo.m_groundObject = ground;
    }
    btRaycastVehicle::updateFriction(step);
  }

 private:
  WheelRaycaster* raycaster_;
};

}  // namespace

struct VehicleController::Bullet {
  WheelRaycaster raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

Registration VehicleController::AddStepHook(std::function<void(VehicleController&, float)> hook) {
  return stepHooks_.Add(std::move(hook));
}

Registration VehicleController::RegisterExhibitPredicate(ExhibitPredicate predicate) {
  return exhibits_.Add(std::move(predicate));
}

void VehicleController::Awake() {
  body_ = GetComponent<Rigidbody>();
  sound_ = std::make_unique<CarSound>(soundObject_);
  BuildVehicle();
  PlaceWheels();
}

void VehicleController::BuildVehicle() {
  const CarTemplate& t = *settings;
  bullet_ = std::make_unique<Bullet>();
  bullet_->raycaster.world = &PhysicsSystem::Get().world();
  bullet_->raycaster.self = body_->btBody();
  // A parked car sleeps, so it rests without the suspension's tremble. At rest its velocity
  // reads g·dt (0.12 m/s: the suspension's push is applied after the step), so the threshold
  // sits above that but well below Bullet's 0.8 m/s, at which a car still creeps visibly.
  body_->btBody()->setSleepingThresholds(0.3f, 0.3f);

  btRaycastVehicle::btVehicleTuning tuning;
  float k = t.suspension.stiffness;
  tuning.m_suspensionStiffness = k;
  // Bullet's spring and damper act per kg of car; a quarter of the car on each wheel is
  // critically damped at sqrt(k).
  tuning.m_suspensionCompression = t.suspension.compressionDamping * std::sqrt(k);
  tuning.m_suspensionDamping = t.suspension.reboundDamping * std::sqrt(k);
  tuning.m_maxSuspensionTravelCm = t.suspension.travel * 100.f;
  tuning.m_frictionSlip = t.tyres.frictionSlip;
  tuning.m_maxSuspensionForce = t.mass * -kGravity.y * 8.f;  // hard landings
  auto& v = bullet_->vehicle;
  v = std::make_unique<CarriedVehicle>(tuning, body_->btBody(), &bullet_->raycaster);
  v->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
  for (const CarWheel& w : t.wheels) {
    glm::vec3 mount = w.position + kUp * t.suspension.restLength - t.centerOfMass;
    btWheelInfo& info = v->addWheel(ToBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), t.suspension.restLength,
                                    t.wheelRadius, tuning, w.steer);
    info.m_rollInfluence = t.tyres.rollInfluence;
  }
  v->resetSuspension();
  for (int i = 0; i < v->getNumWheels(); ++i) {
    v->getWheelInfo(i).m_raycastInfo.m_isInContact = false;
    v->getWheelInfo(i).m_raycastInfo.m_groundObject = nullptr;
  }
}

void VehicleController::Start() { Exhibit(); }

void VehicleController::OnDisable() {
  if (actionInWorld_) PhysicsSystem::Get().world().removeAction(bullet_->vehicle.get());
  actionInWorld_ = false;
}

bool VehicleController::Exhibit() {
  bool exhibit = exhibits_.Find([this](const ExhibitPredicate& p) { return p(*this); }) != nullptr;
  if (exhibit != exhibit_) {
    exhibit_ = exhibit;
    if (exhibit) {
      frozenBeforeExhibit_ = frozen();
      Freeze();
      sound_->Silence();
    } else if (!frozenBeforeExhibit_) {
      Free();
    }
  }
  return exhibit_;
}

// The vehicle acts only on a dynamic body that is awake: Bullet would pile the suspension's
// impulses onto a sleeping body and fling it when it wakes.
void VehicleController::SyncAction() {
  bool want = body_->inWorld() && !body_->isKinematic() && !exhibit_ && !body_->IsSleeping();
  if (want == actionInWorld_) return;
  if (want) PhysicsSystem::Get().world().addAction(bullet_->vehicle.get());
  else PhysicsSystem::Get().world().removeAction(bullet_->vehicle.get());
  actionInWorld_ = want;
}

void VehicleController::FixedUpdate() {
  if (Exhibit()) return;
  float dt = Time::deltaTime();
  ReadControls(dt);
  if (throttle_ > 0.f || brake_ > 0.f || steerTarget_ != 0.f || boost_ > 0.f) body_->WakeUp();
  // Asleep on a platform that starts to move: it has to go with it.
  if (body_->IsSleeping() && GroundVelocity() != glm::vec3(0.f)) body_->WakeUp();
  SyncAction();
  stepHooks_.ForEach([&](const auto& hook) { hook(*this, dt); });
  int gearBefore = gear_;
  if (actionInWorld_ || frozen()) Drive(dt);
  // A parked car needs no aids, and their forces would keep it from ever falling asleep.
  if (actionInWorld_ && !parked_) Assist(dt);
  sound_->Step(*this, gear_ != gearBefore);
}

void VehicleController::Update() {
  if (exhibit_) return;
  PlaceWheels();
}

void VehicleController::ReadControls(float dt) {
  float str = std::clamp(controls.steer, -1.f, 1.f);
  brake_ = std::clamp(controls.brake, 0.f, 1.f);
  brakeHolds_ = controls.brakeHolds;
  steerTarget_ = str;
  handbrake_ = controls.handbrake;
  boost_ = controls.boost;
  throttle_ = std::clamp(controls.throttle, 0.f, 1.f);
  boosting_ = canBoost && boost_ > 0.f;
  if (boosting_) {
    if (speedKmh() < settings->nosMaxSpeed)
      body_->AddForce(gameObject()->forward() * settings->nosForceRatio, ForceMode::Acceleration);
    throttle_ = 1.f;
  }
  steer_ = EaseSteer(*settings, steer_, str, controls.steerDigital, std::fabs(speedKmh()), dt);
}

float VehicleController::LockDegrees(const CarTemplate& t, float kmh, bool digital) {
  const auto& s = t.steering;
  float lock = s.lockDegrees + (s.highSpeedLockDegrees - s.lockDegrees) * std::clamp(kmh / s.falloffKmh, 0.f, 1.f);
  if (!digital) return lock;
  // A held key asks for the turn the tyres can hold at this speed: digitalGrip of their grip.
  float v = kmh / 3.6f;
  float wheelbase = std::fabs(t.wheels[0].position.z - t.wheels[2].position.z);
  float grip = wheelbase * s.digitalGrip * t.tyres.frictionSlip * -kGravity.y;
  return v <= 0.f ? lock : std::min(lock, glm::degrees(std::atan(grip / (v * v))));
}

float VehicleController::EaseSteer(const CarTemplate& t, float steer, float input, bool digital, float kmh,
                                   float dt) {
  // The wheel turns in over a fraction of a second and comes back faster.
  float target = input, in = 3.5f;
  if (digital) {
    float share = LockDegrees(t, kmh, true) / LockDegrees(t, kmh, false);
    float f = std::clamp(kmh / t.steering.falloffKmh, 0.f, 1.f);
    target = input * share;
    in = (t.steering.digitalRate + (t.steering.digitalRateAtSpeed - t.steering.digitalRate) * f) * share;
    if (target * steer < 0.f) target = 0.f;  // the other key: back to the middle first
  }
  bool returning = std::fabs(target) < std::fabs(steer) || target * steer < 0.f;
  return MoveTowards(steer, target, (returning ? 6.f : in) * dt);
}

float VehicleController::EngineTorque(float rpm) const {
  const auto& curve = settings->engine.torqueCurve;
  if (rpm >= settings->engine.maxRpm) return 0.f;  // limiter
  if (rpm <= curve.front().rpm) return curve.front().torque;
  for (size_t i = 1; i < curve.size(); ++i)
    if (rpm <= curve[i].rpm) {
      float f = (rpm - curve[i - 1].rpm) / (curve[i].rpm - curve[i - 1].rpm);
      return curve[i - 1].torque + f * (curve[i].torque - curve[i - 1].torque);
    }
  return curve.back().torque;
}

void VehicleController::Drive(float dt) {
  const CarTemplate& t = *settings;
  btRaycastVehicle& v = *bullet_->vehicle;
  float forward = glm::dot(body_->velocity(), gameObject()->forward());
  float speed = std::fabs(forward);
  float kmh = speed * 3.6f;
  bool driveGrounded = false;
  int driven = 0, handbraked = 0;
  for (int i = 0; i < 4; ++i) {
    driven += t.wheels[i].drive;
    handbraked += t.wheels[i].handbrake;
    driveGrounded |= t.wheels[i].drive && v.getWheelInfo(i).m_raycastInfo.m_isInContact;
  }

  // The brake pedal reverses from a standstill; the throttle stops a reversing car first.
  float drive = 0.f, braking = brake_;
  if (!brakeHolds_ && brake_ > 0.f && forward < 0.5f && throttle_ <= 0.f) {
    gear_ = -1;
    drive = -brake_;
    braking = 0.f;
  } else if (!brakeHolds_ && throttle_ > 0.f) {
    if (forward < -0.5f) {
      braking = std::max(braking, throttle_);
    } else {
      if (gear_ < 1) gear_ = 1;
      drive = throttle_;
    }
  }

  // Automatic gearbox.
  float wheelRpm = speed / t.wheelRadius * kRadPerSecToRpm;
  shiftTimer_ = std::max(0.f, shiftTimer_ - dt);
  int gears = static_cast<int>(t.gearbox.ratios.size());
  if (gear_ >= 1 && driveGrounded && shiftTimer_ == 0.f) {
    float engineAtWheels = wheelRpm * t.gearbox.ratios[gear_ - 1] * t.gearbox.finalDrive;
    if (engineAtWheels > t.gearbox.shiftUpRpm && gear_ < gears && drive > 0.f) {
      ++gear_;
      shiftTimer_ = kShiftTime;
    } else if (engineAtWheels < t.gearbox.shiftDownRpm && gear_ > 1) {
      --gear_;
    }
  }
  float ratio = (gear_ < 0 ? t.gearbox.reverseRatio : t.gearbox.ratios[gear_ - 1]) * t.gearbox.finalDrive;
  float coupledRpm = std::max(t.engine.idleRpm, wheelRpm * ratio);
  float targetRpm = 0.f;
  if (engineRunning_) {
    bool freeRevving = frozen() || !driveGrounded;
    targetRpm = freeRevving ? t.engine.idleRpm + std::fabs(drive) * (t.engine.maxRpm * 0.85f - t.engine.idleRpm)
                            : coupledRpm;
  }
  rpm_ += (targetRpm - rpm_) * (1.f - std::exp(-dt * 12.f));

  float force = 0.f;
  if (engineRunning_ && drive != 0.f && (shiftTimer_ == 0.f || gear_ < 0)) {
    force = EngineTorque(coupledRpm) * std::fabs(drive) * ratio * kDriveEfficiency / t.wheelRadius;
    float limit = gear_ < 0 ? kReverseTopKmh : t.engine.topSpeedKmh;
    force *= std::clamp((limit - kmh) / 5.f, 0.f, 1.f);
    force *= drive > 0.f ? 1.f : -1.f;
  }

  int grounded = GroundedWheelCount();
  // Parked: no input and at rest, or standing on a moving platform, which then carries the car
  // with the brakes on.
  glm::vec3 ground = GroundVelocity();
  bool onMoving = ground != glm::vec3(0.f);
  bool still = glm::length(body_->velocity() - ground) < 0.4f || onMoving;
  parked_ = throttle_ <= 0.f && brake_ <= 0.f && steerTarget_ == 0.f && still && grounded == 4;
  float rolling = 0.012f * t.mass * -kGravity.y / 4.f;
  for (int i = 0; i < 4; ++i) {
    const CarWheel& w = t.wheels[i];
    float engine = w.drive ? force / static_cast<float>(driven) : 0.f;
    float brakeN = braking * t.brakes.brakeForce / 4.f;
    bool handbraking = handbrake_ && w.handbrake;
    if (handbraking) brakeN = std::max(brakeN, t.brakes.handbrakeForce / static_cast<float>(handbraked));
    if (parked_) brakeN = std::max(brakeN, t.brakes.brakeForce / 4.f * (onMoving ? 1.f : 0.3f));
    if (engine == 0.f) brakeN = std::max(brakeN, rolling);
    if (brakeN > rolling || handbraking) engine = 0.f;  // Bullet brakes only an undriven wheel
    if (engine != 0.f) brakeN = 0.f;
    v.applyEngineForce(engine, i);
    v.setBrake(brakeN * dt, i);  // Bullet takes the brake as an impulse per step
    v.getWheelInfo(i).m_frictionSlip = t.tyres.frictionSlip * (handbraking ? t.tyres.handbrakeGrip : 1.f);
  }

  float lockDeg = LockDegrees(t, kmh, false);
  for (int i = 0; i < 4; ++i)
    if (t.wheels[i].steer) v.setSteeringValue(glm::radians(lockDeg) * steer_, i);

  float slide = 0.f;
  for (int i = 0; i < 4; ++i) {
    const btWheelInfo& info = v.getWheelInfo(i);
    if (info.m_raycastInfo.m_isInContact) slide = std::max(slide, 1.f - info.m_skidInfo);
  }
  skid_ = speed > 2.f ? std::clamp(slide * 2.f, 0.f, 1.f) : 0.f;
}

void VehicleController::Assist(float dt) {
  const CarTemplate& t = *settings;
  btRaycastVehicle& v = *bullet_->vehicle;
  glm::vec3 vel = body_->velocity();
  float speed = glm::length(vel);
  glm::vec3 up = gameObject()->up();
  int grounded = GroundedWheelCount();

  if (speed > 0.1f) body_->AddForce(-vel * speed * t.aero.drag);
  if (grounded > 0) body_->AddForce(-up * t.aero.downforce * speed * speed);

  // Anti-roll bars: the more compressed side of an axle lifts, the other is pulled down.
  for (int axle = 0; axle < 2; ++axle) {
    const btWheelInfo& l = v.getWheelInfo(axle * 2);
    const btWheelInfo& r = v.getWheelInfo(axle * 2 + 1);
    auto compression = [&](const btWheelInfo& w) {
      return w.m_raycastInfo.m_isInContact
                 ? (t.suspension.restLength - w.m_raycastInfo.m_suspensionLength) / t.suspension.travel
                 : -1.f;
    };
    float f = (compression(l) - compression(r)) * t.antiRoll;
    if (l.m_raycastInfo.m_isInContact) body_->AddForceAtPosition(up * f, ToGlm(l.m_raycastInfo.m_hardPointWS));
    if (r.m_raycastInfo.m_isInContact) body_->AddForceAtPosition(-up * f, ToGlm(r.m_raycastInfo.m_hardPointWS));
  }

  // In the air: a readable spin and a gentle pull back to level for the landing.
  if (grounded == 0) {
    glm::vec3 w = body_->angularVelocity();
    float spin = glm::length(w);
    if (spin > kMaxAirSpin) body_->SetAngularVelocity(w * (kMaxAirSpin / spin));
    glm::vec3 tiltSpin = w - kUp * glm::dot(w, kUp);
    body_->AddTorque(glm::cross(up, kUp) * kAirRighting - tiltSpin * kAirTiltDamping, ForceMode::Acceleration);
    AirControl();
  }

  // Stuck on its roof or side: put it back on its wheels where it lies.
  upsideDownTime_ = up.y < 0.3f && speed < 1.f ? upsideDownTime_ + dt : 0.f;
  if (upsideDownTime_ > kFlipAfter) {
    upsideDownTime_ = 0.f;
    glm::vec3 f = gameObject()->forward();
    float yaw = std::atan2(f.x, f.z);
    body_->Teleport(gameObject()->position() + kUp * 1.f, glm::angleAxis(yaw, kUp));
  }
}

// Enough say in the air to line up a landing, not to fly: each push stops at maxRate.
void VehicleController::AirControl() {
  const auto& air = settings->air;
  glm::vec3 w = body_->angularVelocity();
  auto push = [&](glm::vec3 axis, float input, float accelDeg) {
    if (input == 0.f || glm::dot(w, axis) * (input > 0.f ? 1.f : -1.f) >= glm::radians(air.maxRate)) return;
    body_->AddTorque(axis * input * glm::radians(accelDeg), ForceMode::Acceleration);
  };
  push(gameObject()->right(), throttle_ - brake_, air.pitchAcceleration);  // about +X the nose dips
  push(gameObject()->up(), steerTarget_, air.yawAcceleration);
}

glm::vec3 VehicleController::GroundVelocity() const {
  const btRaycastVehicle& v = *bullet_->vehicle;
  const auto& hits = bullet_->raycaster.hits;
  glm::vec3 sum(0.f);
  int n = 0;
  for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(hits.size()); ++i) {
    const btWheelInfo& w = v.getWheelInfo(i);
    if (!w.m_raycastInfo.m_isInContact) continue;
    ++n;
    // The hits are from the last step: what was removed from the world since is not read.
    auto* hit = const_cast<btCollisionObject*>(hits[static_cast<size_t>(i)]);
    const auto& inWorld = bullet_->raycaster.world->getCollisionObjectArray();
    if (!hit || inWorld.findLinearSearch(hit) == inWorld.size()) continue;
    const btRigidBody* ground = btRigidBody::upcast(hit);
    if (ground && ground->isKinematicObject())
      sum += ToGlm(ground->getVelocityInLocalPoint(w.m_raycastInfo.m_contactPointWS - ground->getCenterOfMassPosition()));
  }
  return n ? sum / static_cast<float>(n) : glm::vec3(0.f);
}

int VehicleController::GroundedWheelCount() const {
  int n = 0;
  for (int i = 0; i < bullet_->vehicle->getNumWheels(); ++i)
    n += bullet_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

bool VehicleController::AllTyresGrounded() const {
  // Fresh rays, so the answer holds for a frozen car too.
  btRaycastVehicle& v = *bullet_->vehicle;
  bool all = true;
  for (int i = 0; i < v.getNumWheels(); ++i) {
    btWheelInfo& w = v.getWheelInfo(i);
    v.updateWheelTransformsWS(w, false);
    v.rayCast(w);
    all &= w.m_raycastInfo.m_isInContact;
  }
  return all;
}

void VehicleController::StartEngine() {
  if (engineRunning_) return;
  engineRunning_ = true;
  rpm_ = settings->engine.idleRpm;
}

void VehicleController::ResetDrive() {
  controls = {};
  throttle_ = brake_ = steerTarget_ = steer_ = boost_ = skid_ = 0.f;
  handbrake_ = parked_ = boosting_ = brakeHolds_ = false;
  gear_ = 1;
  shiftTimer_ = upsideDownTime_ = 0.f;
  rpm_ = engineRunning_ ? settings->engine.idleRpm : 0.f;
  btRaycastVehicle& v = *bullet_->vehicle;
  v.resetSuspension();
  for (int i = 0; i < v.getNumWheels(); ++i) {
    btWheelInfo& w = v.getWheelInfo(i);
    w.m_steering = w.m_rotation = w.m_deltaRotation = 0.f;
  }
  PlaceWheels();
}

void VehicleController::Freeze() {
  body_->SetKinematic(true);
  SyncAction();
}

void VehicleController::Free() {
  body_->SetKinematic(false);
  SyncAction();
}

bool VehicleController::frozen() const { return body_->isKinematic(); }

float VehicleController::speedKmh() const { return glm::dot(body_->velocity(), gameObject()->forward()) * 3.6f; }

void VehicleController::SetWheelVisible(int index, bool visible) {
  if (index >= 0 && index < static_cast<int>(wheels_.size())) wheels_[index]->SetActive(visible);
}

void VehicleController::PlaceWheels() {
  const CarTemplate& t = *settings;
  btRaycastVehicle& v = *bullet_->vehicle;
  for (int i = 0; i < static_cast<int>(wheels_.size()); ++i) {
    const btWheelInfo& info = v.getWheelInfo(i);
    float drop = info.m_raycastInfo.m_suspensionLength - t.suspension.restLength;
    wheels_[i]->localPosition = t.wheels[i].position - kUp * drop;
    wheels_[i]->localRotation = glm::angleAxis(info.m_steering, kUp) * glm::angleAxis(info.m_rotation, glm::vec3(1, 0, 0));
  }
}

}  // namespace sc
