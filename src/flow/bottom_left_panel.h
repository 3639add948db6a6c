#pragma once
// The corner buttons that live with the long-lived managers: car store and more games.
#include "platform/core/object.h"

#include <string>

namespace sc {

class Animator;

class BottomLeftPanel : public Component {
 public:
  static inline Ref<BottomLeftPanel> Instance;

  GameObject* StoreButton = nullptr;
  GameObject* MoreGamesButton = nullptr;
  GameObject* AnimatedObject = nullptr;
  std::string trigger = "PlayAnimation";
  Animator* animator = nullptr;

  void Awake() override { Instance = this; }
  void ShowBottomLeftPanel(bool yes);
  void MoveUpBottomLeftPanel(bool yes);
};

}  // namespace sc
