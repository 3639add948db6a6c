#pragma once
// Autopilot: drives the car on its object along a polyline of waypoints by writing the car's
// own controls; while enabled it is the car's driver, so the player's devices leave the car
// alone, and disabling it releases the controls and hands the car back. Pure-pursuit
// steering; each leg has a target speed that the car brakes down to in time before the leg
// starts; it stops at the last point.
#include "platform/core/object.h"

#include <glm/glm.hpp>

#include <vector>

namespace sc {

class VehicleController;

// A leg of a course that climbs or falls steeper than any road: a loop's way up or down,
// where the course's plan says nothing of the way on. A car held straight on the throttle
// there rides round. `leg` runs from path[leg] to path[leg + 1].
bool LoopLeg(const std::vector<glm::vec3>& path, int leg);

class Autopilot : public Component {
 public:
  std::vector<glm::vec3> path;
  std::vector<float> speeds;      // km/h from each waypoint to the next; the last point is a stop
  float lookAheadTime = 0.55f;    // s of travel to the pursuit point...
  float minLookAhead = 5.f;       // ...within these metres
  float maxLookAhead = 22.f;
  float braking = 7.f;            // m/s² planned when slowing for a waypoint, at most 0.6 of the car's brakes
  // Written with its pedals each step: a boost or a handbrake held on top of the course's
  // speeds, for a faster or slower run along the same path.
  float boost = 0.f;
  bool handbrake = false;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  bool finished() const { return finished_; }
  int segment() const { return segment_; }  // path[segment] -> path[segment + 1]

 private:
  glm::vec3 PointAhead(glm::vec3 from, float distance) const;
  float TargetSpeed(glm::vec3 from) const;  // m/s

  VehicleController* car_ = nullptr;
  int segment_ = 0;
  bool finished_ = false;
};

}  // namespace sc
