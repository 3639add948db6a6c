#pragma once
// The prompts after a level: try a new car, rate the game.
#include "platform/core/object.h"

namespace sc {

class InGamePanels : public Component {
 public:
  static inline Ref<InGamePanels> Instance;
  void Awake() override { Instance = this; }
  // True when it created a prompt, which then opens the complete panel when it closes.
  bool ShowInGamePanel() { return false; }  // TODO(mission): the try-new-car and rating prompts
};

}  // namespace sc
