#pragma once
// Esc (a gamepad's Start) works the pause button while driving and the resume button while paused;
// the window losing focus or being minimised while driving works the pause button too.
#include "platform/core/object.h"

namespace sc {

class Gameplay;

class PauseKey : public Component {
 public:
  Gameplay* gameplay = nullptr;

  void Update() override;

 private:
  bool focused_ = true;
};

}  // namespace sc
