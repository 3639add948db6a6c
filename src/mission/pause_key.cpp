#include "mission/pause_key.h"

#include "mission/gameplay.h"
#include "platform/core/time.h"

namespace sc {

void PauseKey::Update() {
  // PressedThisFrame also sees a tap pressed and released between two frames.
  bool pressed = Input::PressedThisFrame(inputs::Pause);
  // Back (the pad's B) closes the pause panel as Esc does; it never pauses.
  if (Time::timeScale() == 0.f && Input::PressedThisFrame(inputs::Back)) pressed = true;
  if (Input::hasFocus() != focused_) lostFocus_ = focused_;
  focused_ = Input::hasFocus();
  if (Input::gamepadsUnplugged() != unplugged_) padGone_ = true;
  unplugged_ = Input::gamepadsUnplugged();
  bool driving = Time::timeScale() != 0.f && gameplay->MainPanel->activeInHierarchy();
  if (driving && (lostFocus_ || padGone_)) {
    lostFocus_ = padGone_ = false;
    gameplay->Pause();
    return;
  }
  if (!pressed) return;
  if (Time::timeScale() == 0.f) gameplay->Resume();  // only Pause stops game time in a mission
  else if (gameplay->MainPanel->activeInHierarchy() || gameplay->ReplayPanel->activeInHierarchy()) gameplay->Pause();
}

}  // namespace sc
