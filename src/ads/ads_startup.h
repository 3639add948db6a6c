#pragma once
// The start of the outside services at the beginning of a run, three independent components:
// the ad settings and start (InitializeAdsManager), the consent flow (GDPRScript) and the
// app-services start (AppServicesInit).
#include "ads/ads_manager.h"
#include "flow/game_events.h"
#include "platform/adsdk/consent.h"
#include "platform/core/object.h"

#include <memory>
#include <optional>
#include <string>

namespace sc {

class InitializeAdsManager : public Component {
 public:
  BannerPos myBannerPosition = BannerPos::Top;
  RectBannerPos myRectBannerPosition = RectBannerPos::BottomLeft;
  std::string myAdmobBannerID;
  std::string myAdmobRectBannerID;
  std::string myAdmobIntersID;
  std::string myAdmobRewardedID;
  std::string testAdmobBannerID2 = adsdk::kTestBannerId;
  std::string testAdmobIntersID = adsdk::kTestInterstitialId;
  std::string testAdmobRewardedID = adsdk::kTestRewardedId;
  std::string testAdmobBannerID1 = adsdk::kTestBannerId;
  bool TestAds = false;

  void Start() override;
};

class GDPRScript : public Component {
 public:
  // The hashed id of the device the debug geography is tried on (32 hex digits).
  std::string testDeviceHashedId = "6D92E2F8B7A14C03A5D1E0F4C7B8A219";
  std::shared_ptr<adsdk::ConsentForm> _consentForm;
  // Just before the form shows: the screens it comes with may fit its look to theirs.
  static inline GameEvent<adsdk::ConsentForm&> FormOpening;

  void Start() override;
  void resetGDPRConsentMessage();

 private:
  void OnConsentInfoUpdated(std::optional<adsdk::FormError> error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<adsdk::ConsentForm> form, std::optional<adsdk::FormError> error);
  void OnShowForm(std::optional<adsdk::FormError> error);
  // The consent service's completions arrive on its thread; they run on the main thread.
  template <class... A> std::function<void(A...)> OnMainThread(void (GDPRScript::*handler)(A...));
};

class AppServicesInit : public Component {
 public:
  void Start() override;
};

}  // namespace sc
