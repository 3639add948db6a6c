#pragma once
// The menu's way back: the panels the player came from, most recent last, and the back
// button's picture and the corner buttons kept in step with the panel on show.
#include "platform/core/object.h"

#include <vector>

namespace sc {

class BackStack : public Component {
 public:
  static inline Ref<BackStack> Instance;

  std::vector<Ref<GameObject>> BackObjectsStack;
  Ref<GameObject> DefaultPanel;
  int StackLimit = 10;

  void Awake() override { Instance = this; }
  GameObject* CurrentPanel() const { return currentPanel.get(); }

  void Push(GameObject* panel);
  // Returns the panel now on show: the default panel when nothing was recorded.
  GameObject* Pop();
  void DefaultPanelAndReset(GameObject* panel);

 private:
  Ref<GameObject> currentPanel;
};

}  // namespace sc
