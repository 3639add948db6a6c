#pragma once
// PlayerCamera: on the main camera object, films VehiclePackage::playerVehicle() after the car
// has moved (LateUpdate), from the car's interpolated pose so it never jitters.
//
// Modes: "TPS" chases behind and above, looking ahead of the car; through a loop or along a
// wall it leans with the car and closes in, so it stays inside the curve instead of swinging
// into the track, and in the air it looks down to where the car will land; it cuts to its
// place when it takes over from another mode. It stands in front of any solid between it and
// the car, and near enough that no surface reaches its near plane. "CINEMATIC" films the car
// with the cinematic rig's current shot (low front, side dolly, high orbit, wheel close-up) or,
// with the rig off, a slow high orbit; more modes are registered by name (the game's
// "Finish"). A crashed car is no longer turned with: the camera keeps its bearing and watches.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace sc {

class VehicleController;

// Triggers on this layer keep the camera out as solids do: things the car drives into rather
// than onto (a hurdle, the posts of a gate), which a camera inside would fill the screen with.
constexpr int kCameraBlockerLayer = 9;

class PlayerCamera : public Component {
 public:
  // The camera most recently enabled: the one the game's calls go to.
  static inline Ref<PlayerCamera> Active;
  // Extra modes: the function places the camera each frame, after the car has moved. The mode
  // exists while its Registration lives (the newest one of a name holds); keep it as a member
  // of the component that uses the mode. A camera left in a mode that goes away holds still.
  using ModeUpdate = std::function<void(PlayerCamera& camera, VehicleController& car, float dt)>;
  static Registration RegisterMode(std::string name, ModeUpdate update);

  // Chase tuning (metres, seconds).
  float distance = 6.5f;
  float height = 2.4f;
  float lookHeight = 1.0f;
  float lookAhead = 0.25f;       // seconds of travel ahead of the car, up to 6 m
  float followSharpness = 7.f;   // 1/s: how fast the camera closes on its place
  float turnSharpness = 4.f;     // 1/s: how fast it swings behind the car
  float upSharpness = 5.f;       // 1/s: how fast it leans with a car on a loop or a wall

  void OnEnable() override;
  void LateUpdate() override;

  // "TPS", "CINEMATIC" or a registered mode; anything else is refused (logged).
  void SetMode(std::string_view mode);
  // The chase's next frame cuts to its place behind the car instead of easing there: for a car
  // put somewhere else.
  void Cut() { placed_ = false; }
  const std::string& mode() const { return mode_; }
  void SetCinematic(bool on);  // switching on starts at the first shot
  bool cinematic() const { return rig_; }
  void NextShot();
  int shot() const { return shot_; }
  static constexpr int kShotCount = 4;

  // The car's pose as drawn this frame.
  glm::vec3 CarPosition(const VehicleController& car) const;
  // Turns the camera to `point`, its top towards `up` as far as the view allows.
  void LookAt(glm::vec3 point, glm::vec3 up = {0.f, 1.f, 0.f});

 private:
  struct Mode {
    std::string name;
    ModeUpdate update;
  };
  static inline Registry<Mode> modes_;
  static const Mode* FindMode(std::string_view name);

  void Chase(VehicleController& car, float dt);
  void Film(VehicleController& car, float dt);
  glm::vec3 KeepClear(glm::vec3 from, glm::vec3 to) const;

  std::string mode_ = "TPS";
  bool rig_ = false;
  int shot_ = 0;
  float shotTime_ = 0.f;
  // The chase's frame: its up, and the way it looks along the road, across that up.
  glm::vec3 up_{0.f, 1.f, 0.f};
  glm::vec3 heading_{0.f, 0.f, 1.f};
  bool placed_ = false;
};

}  // namespace sc
