/*
 * Shows, hides and raises the two corner buttons; both button pointers must be set before either
 * method is called.
 */
#include "flow/bottom_left_panel.h"

#include "platform/anim/animator.h"
#include "platform/ui/rect_transform.h"

namespace sc {

void BottomLeftPanel::ShowBottomLeftPanel(bool yes) {
  if (yes) {
    StoreButton->SetActive(true);
    MoreGamesButton->SetActive(true);
    if (animator) animator->SetTrigger(trigger);  // none in a menu built without its animation
  } else {
    StoreButton->SetActive(false);
    MoreGamesButton->SetActive(false);
    AnimatedObject->SetActive(false);
  }
}

void BottomLeftPanel::MoveUpBottomLeftPanel(bool yes) {
  for (GameObject* b : {StoreButton, MoreGamesButton}) {
    auto* rect = b->GetComponent<ui::RectTransform>();
    // These are absolute heights, so repeated calls do not add up, and the horizontal position is
    // kept.
    rect->anchoredPosition.y = yes ? 160.f : 45.f;
  }
}

}  // namespace sc
