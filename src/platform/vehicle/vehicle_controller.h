#pragma once
// VehicleController: drives a car's Rigidbody as a Bullet raycast vehicle, with an automatic
// gearbox, speed-sensitive steering and arcade aids (anti-roll, downforce, air control and
// self-righting). Made by VehiclePackage::SpawnCar, which builds the whole car around it.
//
// Each physics step: read the car's controls (and boost on them), run the step hooks, drive,
// update the sounds.
#include "platform/core/object.h"
#include "platform/core/registration.h"
#include "platform/vehicle/car_template.h"

#include <functional>
#include <memory>
#include <vector>

class btRaycastVehicle;

namespace sc {

class Rigidbody;
class CarSound;

// What a car is asked to do, read once per physics step. Its writer sets every field each
// step: the player's devices on the registered car (DeviceControls), an Autopilot, the game's
// hold (HoldDriver), a replay.
struct VehicleControls {
  float throttle = 0.f;  // 0..1
  float brake = 0.f;     // 0..1; from a standstill it reverses
  float steer = 0.f;     // -1 left .. 1 right
  bool handbrake = false;
  float boost = 0.f;     // boosting while above 0, on a car that canBoost
  bool steerDigital = false;  // steer is on/off (keys, buttons): it gets the keys' lock and ramp
  bool brakeHolds = false;    // the pedals only brake: the car neither drives nor reverses
};

class VehicleController : public Component {
 public:
  // Set by SpawnCar before the car wakes.
  std::shared_ptr<const CarTemplate> settings;

  // This car's own controls: two cars driven at once never share them.
  VehicleControls controls;
  // Drives the car in the player's place while present (an Autopilot, the hold, a replay);
  // the player's devices leave the controls to it.
  Ref<Component> driver;
  // Whether the player's devices may write the registered car's controls: SpawnCar's
  // `controllable` argument. A mission spawns its car without control and allows it when the
  // countdown starts.
  bool allowControl = false;
  // While any is set, the car's HoldDriver drives it: full throttle, full brake over it (the
  // car stops and stays), full right lock.
  bool holdFullThrottle = false;
  bool holdFullBrake = false;
  bool holdFullRightSteering = false;
  // The car is a wreck: the follow camera stops turning with it.
  bool crashed = false;
  // The game's boost is fitted: while the controls' boost is above 0 the throttle is full and
  // the body is pushed forward at the template's nosForceRatio below its nosMaxSpeed.
  bool canBoost = false;

  // Runs every physics step while the Registration lives.
  Registration AddStepHook(std::function<void(VehicleController&, float dt)> hook);

  // Showroom exhibits: while any registered predicate holds for a car, the car stands still in
  // place, does nothing per frame or per step and makes no sound. Keep the Registration as a
  // member of the component that shows the exhibits; the predicate goes with it.
  using ExhibitPredicate = std::function<bool(const VehicleController&)>;
  static Registration RegisterExhibitPredicate(ExhibitPredicate predicate);

  VehicleController();
  ~VehicleController() override;
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;

  void StartEngine();
  bool engineRunning() const { return engineRunning_; }
  // The drive as a car spawned at rest has it, where the car stands: first gear at idle, the
  // wheels straight, still and on unloaded springs, no shift, skid or self-righting under way.
  void ResetDrive();
  // Kinematic in place / dynamic again from rest.
  void Freeze();
  void Free();
  bool frozen() const;
  bool AllTyresGrounded() const;
  int GroundedWheelCount() const;
  // The mean velocity, under the grounded wheels, of what they stand on (0 on static ground).
  glm::vec3 GroundVelocity() const;

  float speedKmh() const;  // along the car's forward; negative when reversing
  float rpm() const { return rpm_; }
  int gear() const { return gear_; }  // 1.. forward, -1 reverse
  // What the last step used: the controls, the throttle full while boosting.
  float throttle() const { return throttle_; }
  float brake() const { return brake_; }
  float steer() const { return steer_; }  // -1 left .. 1 right, eased
  bool handbrake() const { return handbrake_; }
  float boostInput() const { return boost_; }
  bool boosting() const { return boosting_; }  // on its boost (canBoost and the boost held)
  float skid() const { return skid_; }    // 0 gripping .. 1 sliding

  // The front wheels' lock at a speed, in degrees, for analog steering or for keys.
  static float LockDegrees(const CarTemplate& t, float kmh, bool digital);
  // The eased steer one step of dt later, as a fraction of the analog lock, for a steer input
  // held at that speed.
  static float EaseSteer(const CarTemplate& t, float steer, float input, bool digital, float kmh, float dt);

  Rigidbody& body() const { return *body_; }
  GameObject* model() const { return model_; }  // drawn at the interpolated pose
  GameObject* soundObject() const { return soundObject_; }
  const std::vector<GameObject*>& wheelObjects() const { return wheels_; }
  void SetWheelVisible(int index, bool visible);

  // Pieces that come loose in a crash, hidden on the car until the game throws them off.
  struct CrashPiece {
    GameObject* piece;  // with a kinematic Rigidbody and a collider
    GameObject* rest;   // its place on the car
  };
  const std::vector<CrashPiece>& crashPieces() const { return crashPieces_; }

 private:
  friend class VehiclePackage;
  static inline Registry<ExhibitPredicate> exhibits_;
  void BuildVehicle();
  bool Exhibit();
  void SyncAction();
  void ReadControls(float dt);
  void Drive(float dt);
  void Assist(float dt);
  void AirControl();
  float EngineTorque(float rpm) const;
  void PlaceWheels();

  Rigidbody* body_ = nullptr;
  GameObject* model_ = nullptr;
  GameObject* soundObject_ = nullptr;
  std::vector<GameObject*> wheels_;
  std::vector<CrashPiece> crashPieces_;
  Registry<std::function<void(VehicleController&, float)>> stepHooks_;
  std::unique_ptr<CarSound> sound_;
  struct Bullet;
  std::unique_ptr<Bullet> bullet_;
  bool actionInWorld_ = false;

  bool engineRunning_ = false;
  bool exhibit_ = false;
  bool frozenBeforeExhibit_ = false;
  float throttle_ = 0, brake_ = 0, steerTarget_ = 0, steer_ = 0, boost_ = 0, skid_ = 0;
  bool handbrake_ = false, boosting_ = false, brakeHolds_ = false;
  bool parked_ = false;  // at a standstill with no input: held by the brakes, left to sleep
  float rpm_ = 0;
  int gear_ = 1;
  float shiftTimer_ = 0;  // drive is cut while a shift is under way
  float upsideDownTime_ = 0;
};

}  // namespace sc
