#pragma once
// R (a gamepad's Back) restarts the level in place while the mission is under way: driving,
// paused or failed. Not while a panel opened over the pause has the keys (the settings may be
// waiting for a key to bind).
#include "platform/core/object.h"

#include <vector>

namespace sc {

class Gameplay;

class RestartKey : public Component {
 public:
  Gameplay* gameplay = nullptr;
  std::vector<GameObject*> overlays;

  void Update() override;
};

}  // namespace sc
