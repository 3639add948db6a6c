#pragma once
// The menu's way back: the panels the player came from, most recent last, and the back
// button's picture and the corner buttons kept in step with the panel on show.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <functional>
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

  // The menu's back button and quit confirmation, kept in step with the panel on show;
  // registered by the menu that owns them, while it lives (the newest holds).
  struct BackButton {
    std::function<void(bool back)> ShowPicture;  // the back picture on a sub-panel, the quit one on the root
    std::function<void()> AskToQuit;             // shows the quit confirmation
  };
  static Registration RegisterBackButton(BackButton button);

 private:
  // None registered is an object gone missing, which the guarded steps of Pop report.
  static const BackButton& Button();

  Ref<GameObject> currentPanel;
  static inline Registry<BackButton> buttons_;
};

}  // namespace sc
