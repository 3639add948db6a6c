#pragma once
// The vehicle package's settings and its one way to make a car.
//
// A spawned car is a root object (tagged "Player" when registered, on kVehicleLayer) with a
// Rigidbody, box colliders under "Colliders", a VehicleController, the model under "Model"
// (drawn at the interpolated pose, wheels "Model/Wheel_FL".."Wheel_RR"), the sound object
// "Sound" and the loose crash pieces under "CrashPieces".
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <string_view>

namespace sc {

class VehicleController;

// Cars and their colliders; cameras leave it out of their line-of-sight rays.
constexpr int kVehicleLayer = 8;

// How SpawnCar sets a new car up.
struct SpawnOptions {
  // Becomes playerVehicle() and gets DeviceControls: it takes the player's inputs once
  // allowed. Other cars move only on their own controls' writers.
  bool registerAsPlayer = false;
  bool controllable = false;  // its allowControl to begin with
  bool engineRunning = false;
};

class VehiclePackage {
 public:
  // Touch steering modes, stored under "mobileController".
  enum SteeringModes { Button = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };

  // The root of a new car of template `templateName` (content/cars/<name>.json), nullptr
  // (logged) when the template can't be read; by default a parked car nobody drives. Every car
  // gets a HoldDriver for its hold flags.
  static GameObject* SpawnCar(std::string_view templateName, glm::vec3 position, glm::quat rotation,
                              SpawnOptions options = {});
  // Just the look of a car of template `templateName`: "Model" under `parent` with the body and
  // the wheels "Wheel_FL".."Wheel_RR" (at their rest places), no physics and no controller;
  // nullptr (logged) when the template can't be read. For cars that only replay a pose.
  static GameObject* BuildCarModel(std::string_view templateName, GameObject* parent);
  // The registered car; nullptr once it is destroyed.
  static VehicleController* playerVehicle();

  // On-screen touch controls (TouchControls) are drawn only in mobile mode; keyboard and
  // gamepad drive in both.
  static void SetMobileControls(bool mobile);
  static bool mobileControls();
  static void SetSteeringMode(int mode);  // 0..3; others are ignored
  static int SteeringMode();              // stored value, 0 when none

  // The game's say over car sounds, read every physics step: a volume multiplier (1 when
  // unset) and a switch (on when unset). Off or at 0 the sound object is hidden. The newest
  // registration holds; keep it as a member of the component whose settings it reads.
  struct SoundHooks {
    std::function<float()> volume;
    std::function<bool()> enabled;
  };
  static Registration RegisterSoundHooks(SoundHooks hooks);
  static float CarSoundVolume();
  static bool CarSoundsOn();

 private:
  static inline Registry<SoundHooks> soundHooks_;
  static inline Ref<VehicleController> player_;
  static inline bool mobile_ = false;
};

}  // namespace sc
