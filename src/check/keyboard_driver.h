#pragma once
// KeyboardDriver: drives the player's car for the level check as a person at a keyboard does.
// It sees the course only ahead of the car: the level's path points within viewDistance, each
// only once a ray from the camera's height over the car reaches its road, so nothing behind a
// crest or a wall until the car gets there; what it has seen it remembers. It decides on what it
// saw reactionTime ago, carried forward by that time at the speed, acceleration and turn it saw,
// and holds keys on or off through the named inputs, as the keyboard does: the steering keys in
// taps whose length it plans, the pedals, boost and handbrake. It drives on through the Finish.
#include "platform/core/object.h"

#include <glm/glm.hpp>

#include <deque>
#include <vector>

namespace sc {

class VehicleController;

// How quickly the person sees and whether they look ahead: the check's player, or a cruder newcomer.
struct KeyboardHabits {
  float reactionTime = 0.25f;  // s
  bool anticipate = true;      // carries what it saw forward by its reaction time
};

class KeyboardDriver : public Component {
 public:
  std::vector<glm::vec3> path;  // as the autopilot's
  std::vector<float> speeds;    // km/h from each point to the next
  float reactionTime = KeyboardHabits{}.reactionTime;  // s
  bool anticipate = KeyboardHabits{}.anticipate;
  float viewDistance = 150.f;   // m along the path
  float lookAheadTime = 0.8f;   // s of travel to the point it steers for...
  float minLookAhead = 7.f;     // ...within these metres
  float maxLookAhead = 30.f;
  float tapCycle = 0.2f;        // s: each tap is planned for one cycle...
  float shortestTap = 0.07f;    // ...and is no shorter than a finger presses

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  int farthestSeen() const { return known_; }  // the farthest path point it has had in sight

 private:
  // What the player sees of the car and the course in one frame.
  struct Seen {
    double realTime = 0, gameTime = 0;  // s
    glm::vec3 position{0.f}, velocity{0.f}, forward{0.f, 0.f, 1.f};
    float yawRate = 0.f;    // rad/s, to the right
    float pitchRate = 0.f;  // rad/s, nose up
    bool airborne = false;
    int segment = 0;        // path[segment] -> path[segment + 1] under the car
    int lastVisible = 0;    // the farthest path point it has had in sight
  };
  // The car as it guesses it is now.
  struct Guess {
    glm::vec3 position{0.f};
    glm::vec2 forward{0.f, 1.f};  // in plan
    float speed = 0.f;            // m/s along forward
    float pitch = 0.f;            // rad, nose up
  };

  Seen Look() const;
  bool InSight(glm::vec3 eye, glm::vec3 point) const;
  int LastVisible(glm::vec3 from, int segment) const;
  Guess CarryForward(const Seen& then, float accel) const;
  glm::vec2 Aim(glm::vec2 from, int segment, int lastSeen, float distance) const;
  float TargetSpeed(glm::vec2 from, int segment, int lastSeen) const;  // m/s
  float SpeedFrom(int point) const;                                     // m/s
  int Tap(float wantDeg, float kmh);  // the steering key this frame: -1, 0, 1
  void Decide(const Seen& then, float accel);
  void Press(int steer) const;

  VehicleController* car_ = nullptr;
  std::deque<Seen> seen_;
  int segment_ = 0;
  int known_ = 0;      // the farthest path point it has seen so far
  float wheel_ = 0.f;  // how far it has turned the wheel, by the keys it held (of the lock)
  int key_ = 0;        // the planned tap: -1 left, 1 right...
  int tapLeft_ = 0, cycleLeft_ = 0;  // ...for so many frames of this cycle
  bool throttle_ = false, brake_ = false, boost_ = false, handbrake_ = false;
};

}  // namespace sc
