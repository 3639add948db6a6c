#include "mission/pause_key.h"

#include "mission/gameplay.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace sc {

void PauseKey::Update() {
  // PressedThisFrame also sees a tap pressed and released between two frames.
  bool pressed = Input::PressedThisFrame(inputs::Pause);
  // Losing the window (another window, minimised) pauses as Esc does, but never resumes.
  bool lostFocus = focused_ && !Input::hasFocus();
  focused_ = Input::hasFocus();
  if (lostFocus && Time::timeScale() != 0.f && gameplay->MainPanel->activeInHierarchy()) {
    gameplay->Pause();
    return;
  }
  if (!pressed) return;
  if (Time::timeScale() == 0.f) gameplay->Resume();  // only Pause stops game time in a mission
  else if (gameplay->MainPanel->activeInHierarchy() || gameplay->ReplayPanel->activeInHierarchy()) gameplay->Pause();
}

}  // namespace sc
