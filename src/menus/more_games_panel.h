#pragma once
// The invitation to the maker's page of games: opened from the corner more-games button, in
// the menu through the back stack and in a mission as a plain overlay.
#include "platform/core/object.h"

namespace sc {

class MoreGamesPanel : public Component {
 public:
  static inline Ref<MoreGamesPanel> Instance;

  GameObject* Panel = nullptr;

  void Awake() override { Instance = this; }
  void OpenPanel();
  void Close();
  void OpenLink();
};

}  // namespace sc
