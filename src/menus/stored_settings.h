#pragma once
// The player's stored keys and display settings, for the whole run: the keys go to Input when
// the persistent scene wakes (so they drive from the first frame, and a script's first step
// can still set them), the display settings go to the window before the first frame, and a
// fullscreen switch by F11 or Alt+Enter is stored whichever scene is showing.
#include "platform/core/object.h"

namespace sc {

class StoredSettings : public Component {
 public:
  // Set by main when the command line gives a window size or render scale: they win over the
  // stored ones. The engine's, so the next run starts anew.
  struct Run {
    bool windowSizeGiven = false;
    bool renderScaleGiven = false;
  };
  static Run& run();

  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace sc
