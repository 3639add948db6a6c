#pragma once
// Esc (a gamepad's Start) works the pause button while driving and the resume button while
// paused, as Backspace (B) does too.
// The player going away pauses the drive as Esc does, and never resumes it: the window losing
// focus or being minimised (or never having had focus), or a gamepad being unplugged. Away
// during the countdown, the drive starts paused at GO, unless the window has its focus back.
#include "platform/core/object.h"
#include "platform/input/input.h"

namespace sc {

class Gameplay;

class PauseKey : public Component {
 public:
  Gameplay* gameplay = nullptr;

  void Update() override;

 private:
  bool focused_ = true;
  bool lostFocus_ = false;  // not yet paused for it
  int unplugged_ = Input::gamepadsUnplugged();
  bool padGone_ = false;  // not yet paused for it
};

}  // namespace sc
