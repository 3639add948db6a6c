#pragma once
// The hub between missions.
#include "platform/core/object.h"

namespace sc {

class MainMenu : public Component {
 public:
  static inline Ref<MainMenu> Instance;

  GameObject* Panel = nullptr;

  void Awake() override { Instance = this; }
  // TODO(menus): the four entries (ordinary, first run, check more cars, try the new car).
  void InitMainMenu();
  void PlayLevel();
};

}  // namespace sc
