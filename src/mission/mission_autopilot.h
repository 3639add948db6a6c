#pragma once
// --autopilot runs: once driving begins, the level's autopilot path drives the player's car
// (an Autopilot writes its controls in the player's place). The player's boost and handbrake
// still act on top of it, for a faster or a slower run along the same course.
#include "platform/core/object.h"

namespace sc {

class Autopilot;

class MissionAutopilot : public Component {
 public:
  // Set from the command line; the engine's, so the next run starts anew.
  struct Run {
    bool enabled = false;
  };
  static Run& run();

  void Update() override;

 private:
  Ref<Autopilot> pilot_;
  bool engaged_ = false;
};

}  // namespace sc
