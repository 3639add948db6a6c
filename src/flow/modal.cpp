#include "flow/modal.h"

#include "platform/ui/canvas.h"

#include <algorithm>

namespace sc {
namespace {

template <typename T>
void Prune(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace

bool Modal::AnyShown() {
  Prune(shown_);
  return !shown_.empty();
}

// At once, not at the end of the frame: a tap in the same frame already meets the new state.
void Modal::OnEnable() {
  shown_.emplace_back(this);
  UnderModals::RefreshAll();
}

void Modal::OnDisable() {
  std::erase_if(shown_, [this](const Ref<Modal>& m) { return m.get() == this; });
  UnderModals::RefreshAll();
}

void UnderModals::RefreshAll() {
  Prune(all_);
  for (const Ref<UnderModals>& u : all_) u->Refresh();
}

void UnderModals::OnEnable() {
  if (!group_) group_ = gameObject()->GetComponent<ui::CanvasGroup>();
  if (!group_) group_ = gameObject()->AddComponent<ui::CanvasGroup>();
  all_.emplace_back(this);
  Refresh();
}

void UnderModals::OnDisable() {
  std::erase_if(all_, [this](const Ref<UnderModals>& u) { return u.get() == this; });
}

void UnderModals::Refresh() {
  bool covered = Modal::AnyShown();
  group_->alpha = covered ? kCoveredAlpha : 1.f;
  group_->blocksRaycasts = !covered;
  group_->interactable = !covered;
}

}  // namespace sc
