#pragma once
// The hub between missions.
#include "platform/core/object.h"

namespace sc {

class MainMenu : public Component {
 public:
  static inline Ref<MainMenu> Instance;

  GameObject* Panel = nullptr;
  // The back button's two pictures and the quit confirmation; the back stack uses them.
  Ref<GameObject> BackImage;
  Ref<GameObject> QuitImage;
  Ref<GameObject> QuitPanel;

  void Awake() override { Instance = this; }
  // TODO(menus): the four entries (ordinary, first run, check more cars, try the new car).
  void InitMainMenu();
  void PlayLevel();
};

}  // namespace sc
