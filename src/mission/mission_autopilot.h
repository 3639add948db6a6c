#pragma once
// --autopilot runs: once driving begins, the level's autopilot path drives the player's car
// (an Autopilot writes its controls in the player's place). The player's boost and handbrake
// still act on top of it, for a faster or a slower run along the same course. Another driver
// can take its place (the level check's keyboard driver, which sits above missions).
#include "platform/core/object.h"

#include <functional>

namespace sc {

class Autopilot;
class Level;

class MissionAutopilot : public Component {
 public:
  // Set from the command line; the engine's, so the next run starts anew. `driver`, when set,
  // puts its own driver on the player's car in the autopilot's place.
  using AddDriver = std::function<void(GameObject& car, const Level& level)>;
  struct Run {
    bool enabled = false;
    AddDriver driver;
  };
  static Run& run();

  void Update() override;

 private:
  Ref<Autopilot> pilot_;
  bool engaged_ = false;
};

}  // namespace sc
