#pragma once
// VehicleController: drives a car's Rigidbody as a Bullet raycast vehicle, with an automatic
// gearbox, speed-sensitive steering and arcade aids (anti-roll, downforce, air control and
// self-righting). Made by VehiclePackage::SpawnCar, which builds the whole car around it.
//
// Each physics step: read the inputs (the named inputs when controllable and allowControl,
// then the hold flags, then throttleHook), run the step hooks, drive, update the sounds.
#include "platform/core/object.h"
#include "platform/vehicle/car_template.h"

#include <functional>
#include <memory>
#include <vector>

class btRaycastVehicle;

namespace sc {

class Rigidbody;
class CarSound;

class VehicleController : public Component {
 public:
  // Set by SpawnCar before the car wakes.
  std::shared_ptr<const CarTemplate> settings;

  // Answers the player's named inputs at all: SpawnCar sets it for the registered player car
  // only, so exhibits and other cars never drive off on the player's keys...
  bool controllable = true;
  // ...while the game allows it: SpawnCar's `controllable` argument. A mission spawns its car
  // without control and allows it when the countdown starts.
  bool allowControl = false;
  // Override the player while set; brake wins over throttle.
  bool holdFullThrottle = false;
  bool holdFullBrake = false;
  bool holdFullRightSteering = false;
  // The car is a wreck: the follow camera stops turning with it.
  bool crashed = false;

  // Called on every read of the throttle (once per step) with the value read; returns the one used.
  std::function<float(VehicleController&, float throttle)> throttleHook;
  void AddStepHook(std::function<void(VehicleController&, float dt)> hook);
  // While it returns true for a car, the car stands still in place and does nothing per frame
  // or per step (showroom exhibits), and makes no sound.
  static inline std::function<bool(const VehicleController&)> exhibitPredicate;

  VehicleController();
  ~VehicleController() override;
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;

  void StartEngine();
  bool engineRunning() const { return engineRunning_; }
  // Kinematic in place / dynamic again from rest.
  void Freeze();
  void Free();
  bool frozen() const;
  bool AllTyresGrounded() const;
  int GroundedWheelCount() const;

  float speedKmh() const;  // along the car's forward; negative when reversing
  float rpm() const { return rpm_; }
  int gear() const { return gear_; }  // 1.. forward, -1 reverse
  // The inputs used in the last step.
  float throttle() const { return throttle_; }
  float brake() const { return brake_; }
  float steer() const { return steer_; }  // -1 left .. 1 right, eased
  bool handbrake() const { return handbrake_; }
  float boostInput() const { return boost_; }
  float skid() const { return skid_; }    // 0 gripping .. 1 sliding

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
  void BuildVehicle();
  bool Exhibit();
  void SyncAction();
  void ReadInputs(float dt);
  void Drive(float dt);
  void Assist(float dt);
  float EngineTorque(float rpm) const;
  void PlaceWheels();

  Rigidbody* body_ = nullptr;
  GameObject* model_ = nullptr;
  GameObject* soundObject_ = nullptr;
  std::vector<GameObject*> wheels_;
  std::vector<CrashPiece> crashPieces_;
  std::vector<std::function<void(VehicleController&, float)>> stepHooks_;
  std::unique_ptr<CarSound> sound_;
  struct Bullet;
  std::unique_ptr<Bullet> bullet_;
  bool actionInWorld_ = false;

  bool engineRunning_ = false;
  bool exhibit_ = false;
  bool frozenBeforeExhibit_ = false;
  float throttle_ = 0, brake_ = 0, steerTarget_ = 0, steer_ = 0, boost_ = 0, skid_ = 0;
  bool handbrake_ = false;
  bool parked_ = false;  // at a standstill with no input: held by the brakes, left to sleep
  float rpm_ = 0;
  int gear_ = 1;
  float shiftTimer_ = 0;  // drive is cut while a shift is under way
  float upsideDownTime_ = 0;
};

}  // namespace sc
