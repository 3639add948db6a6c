#include "mission/clear_of_rectangle_ad.h"

#include "ads/ads_manager.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>

namespace sc {

void ClearOfRectangleAd::Fit() {
  auto* rt = gameObject()->GetComponent<ui::RectTransform>();
  auto* canvas = gameObject()->GetComponentInParent<ui::Canvas>();
  if (!rt || !canvas) return;
  AdsManager* ads = AdsManager::GetOrCreate();
  Layout now{canvas->size(), rt->sizeDelta, ads->rectBannerView && ads->rectBannerView->visible()};
  if (fitted_ == now) return;
  fitted_ = now;
  glm::vec2 ad{adsdk::AdSize::MediumRectangle().width, adsdk::AdSize::MediumRectangle().height};
  float left = ad.x + kMargin;
  // Centred, the window clears the ad beside it or below it (the ad sits in a top or bottom
  // corner, so the window must leave its height free at both ends).
  bool clearBeside = (now.screen.x - now.window.x) / 2 >= left;
  bool clearBelow = (now.screen.y - now.window.y) / 2 >= ad.y + kMargin;
  float scale = 1.f, x = 0.f;
  if (now.adShown && !clearBeside && !clearBelow) {
    float room = now.screen.x - left - kMargin;
    scale = std::clamp(room / now.window.x, 0.1f, 1.f);
    x = left + now.window.x * scale / 2 - now.screen.x / 2;  // the centre's offset from the screen's
  }
  rt->anchoredPosition.x = x;
  gameObject()->localScale = {scale, scale, 1.f};
}

}  // namespace sc
