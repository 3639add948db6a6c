#pragma once
// The ad manager: banners, rectangle banners, interstitials and rewarded ads. Created on first
// use on a long-lived host of its own.
#include "platform/core/object.h"

namespace sc {

class AdsManager : public Component {
 public:
  // Created on demand, kept across every scene switch.
  static AdsManager* Instance();

  bool RewardIsAvailable() const;
  void ShowBanner();
  void HideBanner();
  void ShowBannerRectangle();
  void HideAdmobBannerRectangle();
  void ShowAdmobInterstitial();
  void ShowAdmobRewarded(int rewardType);

 private:
  static inline Ref<AdsManager> instance_;
};

}  // namespace sc
