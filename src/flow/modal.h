#pragma once
// A modal (a question, a notice, a prompt) takes the whole screen while it is shown: its own
// backdrop covers its canvas, and the corner buttons, which draw on a canvas over every scene's,
// fade out and let touches and the focus fall through to that backdrop. Put a Modal on the
// root of each modal panel and an UnderModals on the corner canvas.
#include "platform/core/object.h"
#include "platform/core/ref.h"

#include <vector>

namespace sc {

namespace ui {
class CanvasGroup;
}

class Modal : public Component {
 public:
  static bool AnyShown();

  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline std::vector<Ref<Modal>> shown_;  // Refs: an engine torn down mid-modal leaves none
};

class UnderModals : public Component {
 public:
  static constexpr float kCoveredAlpha = 0.08f;  // as seen through a modal's backdrop

  static void RefreshAll();

  void OnEnable() override;
  void OnDisable() override;
  // A modal whose scene unloads may go without OnDisable: its Ref is then absent.
  void LateUpdate() override { Refresh(); }

 private:
  void Refresh();

  static inline std::vector<Ref<UnderModals>> all_;
  ui::CanvasGroup* group_ = nullptr;
};

}  // namespace sc
