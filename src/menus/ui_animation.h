#pragma once
// Two helpers that menu and mission art attach to UI objects in the scenes.
#include "platform/core/object.h"

#include <string>

namespace sc {

class Animator;

namespace ui {
class Image;
}

// Fires `trigger` on `animator` once the loading screen has gone, and, with playOnEnable, on
// every later enabling, so that a panel animates when the player can see it and not under the
// loading screen at game start.
class AnimatedObject : public Component {
 public:
  bool playOnEnable = false;
  Animator* animator = nullptr;
  std::string trigger;
  // Shared by all of the run's, and the engine's, so the next run starts anew.
  struct Run {
    bool FirstTime = true;  // until the first AnimatedObject of the run has started
  };
  static Run& run();

  void OnEnable() override;
  void Start() override;

 private:
  void PlayAnimation();
  Routine WaitForLoadingPanelCloseRoutine();
};

// Tints the image on its own object green, or back to white, for highlights bound to UI events.
class ColorChanger : public Component {
 public:
  ui::Image* image = nullptr;

  void Awake() override;
  void SetDefaultColor();
  void ChangeColor();
};

}  // namespace sc
