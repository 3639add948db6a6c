/*
 * On the restart key's press, restarts through gameplay, unless an overlay is showing; an empty
 * list blocks nothing.
 */
#include "mission/restart_key.h"

#include "mission/gameplay.h"
#include "platform/input/input.h"

#include <algorithm>

namespace sc {

void RestartKey::Update() {
  if (!Input::PressedThisFrame(inputs::Restart)) return;
  if (std::any_of(overlays.begin(), overlays.end(), [](GameObject* o) { return o->activeInHierarchy(); })) return;
  gameplay->QuickRestart();
}

}  // namespace sc
