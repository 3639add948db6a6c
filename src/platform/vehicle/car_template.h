#pragma once
// A drivable car as content: content/cars/<name>.json, read once and kept in the ResourceStore
// under its name. Lengths in metres in the car's frame (X right, Y up, Z forward, origin on the
// ground under the middle of the car), masses in kg, forces in N, speeds in km/h, angles in
// degrees. Every field is required unless noted; out-of-range values fail with the file and
// the field named. See content/cars/car_0.json for a complete one.
#include "platform/resources/resource_store.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// One piece of the model. "box" and "wedge" take size [x, y, z] (a wedge's floor is at its
// offset, rising towards +Z); "cylinder" takes [diameter, height, -] along its Y; "wheel" is a
// tyre and rim of the car's wheel size along X. "hull" is a side outline drawn across the car:
// profile, the outline's [z, y] points in order (at least 3, not crossing itself), widths,
// the width across X at each height as [y, width] pairs of rising y (in between it runs
// straight, beyond the ends it stays), and bevel, how far its edges are cut back (optional,
// 0.04 m). color is "#RRGGBB" or "paint" (the default; a wheel's color is its rim's, the
// car's rimColor unless given). Fields a shape does not take are errors.
struct CarPart {
  enum class Shape { Box, Wedge, Cylinder, Wheel, Hull };
  Shape shape = Shape::Box;
  glm::vec3 size{1.f};
  std::vector<glm::vec2> profile;  // hull: [z, y]
  std::vector<glm::vec2> widths;   // hull: [y, width]
  float bevel = 0.f;               // hull
  glm::vec3 offset{0.f};
  glm::vec3 rotation{0.f};  // degrees about X, Y, Z
  glm::vec4 color{1.f};
  bool glow = false;        // lights: drawn unlit (optional, default false)
  float mass = 15.f;        // crash pieces only (optional)
};

// Front left, front right, rear left, rear right, in this order.
struct CarWheel {
  glm::vec3 position{0.f};  // wheel centre with the suspension at its rest length
  bool steer = false;
  bool drive = false;
  bool handbrake = false;
};

struct CarTemplate : Resource {
  // Parts' sizes and offsets stay within this many metres, the centre of mass and the wheels
  // within half of it, so a typo can't make a car that fills the screen or drives apart.
  static constexpr float kMaxExtent = 10.f;

  std::string name;         // the file name, e.g. "car_0"
  std::string displayName;
  glm::vec4 paint{1.f};
  glm::vec4 rimColor{0.79f, 0.81f, 0.84f, 1.f};  // the wheels' rims (optional)
  std::vector<CarPart> body;
  std::vector<CarPart> colliders;  // boxes: size and offset; beyond the axles their undersides step up
  std::vector<CarPart> crashPieces;  // thrown off when the car is wrecked (optional; no hulls)
  float mass = 1000.f;
  glm::vec3 centerOfMass{0.f};

  float wheelRadius = 0.3f;
  float wheelWidth = 0.2f;
  std::vector<CarWheel> wheels;

  struct {
    float restLength, stiffness;  // stiffness per kg of car: N/m/kg
    float compressionDamping, reboundDamping;  // fractions of critical damping
    float travel;                 // either way of the rest length
  } suspension{};
  struct {
    float frictionSlip;    // grip: friction coefficient of the tyres
    float rollInfluence;   // 0: cornering never rolls the body, 1: fully
    float handbrakeGrip;   // rear grip multiplier while the handbrake is on
  } tyres{};
  struct TorquePoint {
    float rpm, torque;  // N·m
  };
  struct {
    float idleRpm, maxRpm;
    std::vector<TorquePoint> torqueCurve;  // rising rpm
    float topSpeedKmh;
  } engine{};
  struct {
    std::vector<float> ratios;  // falling, first gear first
    float reverseRatio, finalDrive, shiftUpRpm, shiftDownRpm;
  } gearbox{};
  struct {
    float brakeForce, handbrakeForce;  // the car's total and the rear wheels' total
  } brakes{};
  struct {
    float lockDegrees, highSpeedLockDegrees, falloffKmh;  // lock eases down to falloffKmh
    // Keys steer all or nothing, so they have their own lock and ramp (optional fields): a
    // held key turns as tightly as digitalGrip of the tyres' grip holds (never past the lock),
    // and turns the wheel in at digitalRate of that lock per second at rest, easing to
    // digitalRateAtSpeed at falloffKmh. A tap is a small correction, a held key a steady turn.
    float digitalGrip = 0.9f;
    float digitalRate = 3.5f;
    float digitalRateAtSpeed = 1.5f;
  } steering{};
  // With no wheel on the ground (optional block): the throttle dips the nose and the brake
  // lifts it, steering turns the car, in degrees/s² of spin, while the spin about that axis is
  // below maxRate degrees/s.
  struct {
    float pitchAcceleration = 45.f;
    float yawAcceleration = 40.f;
    float maxRate = 90.f;
  } air{};
  struct {
    float drag;       // N per (m/s)²
    float downforce;  // N per (m/s)², while on the ground
  } aero{};
  float antiRoll = 0.f;  // N per full difference in suspension travel across an axle
  float nosForceRatio = 0.f;  // the game's boost: m/s² forward ...
  float nosMaxSpeed = 0.f;    // ... while slower than this, km/h
};

class VehicleTemplates {
 public:
  // The template named `name` (content/cars/<name>.json). Throws ContentError naming the file
  // and field when it is missing or malformed.
  static std::shared_ptr<const CarTemplate> Load(std::string_view name);
  static std::shared_ptr<CarTemplate> Parse(const ContentReader& content, std::string name);
  // Letters, digits, '_' and '-': a name that stays inside content/cars.
  static bool IsTemplateName(std::string_view name);
};

}  // namespace sc
