#pragma once
// --autopilot runs: once driving begins, the level's autopilot path drives the player's car
// (an Autopilot writes its controls in the player's place).
#include "platform/core/object.h"

namespace sc {

class MissionAutopilot : public Component {
 public:
  static inline bool enabled = false;  // set from the command line
  void Update() override;

 private:
  bool engaged_ = false;
};

}  // namespace sc
