#include "flow/modal.h"

#include "platform/ui/canvas.h"

#include <algorithm>

namespace sc {

bool Modal::AnyShown() {
  std::erase_if(shown_, [](const Ref<Modal>& m) { return !m; });
  return !shown_.empty();
}

void Modal::OnEnable() { shown_.emplace_back(this); }

void Modal::OnDisable() {
  std::erase_if(shown_, [this](const Ref<Modal>& m) { return !m || m.get() == this; });
}

void UnderModals::Awake() {
  group_ = gameObject()->GetComponent<ui::CanvasGroup>();
  if (!group_) group_ = gameObject()->AddComponent<ui::CanvasGroup>();
}

void UnderModals::LateUpdate() {
  bool covered = Modal::AnyShown();
  group_->alpha = covered ? kCoveredAlpha : 1.f;
  group_->blocksRaycasts = !covered;
  group_->interactable = !covered;
}

}  // namespace sc
