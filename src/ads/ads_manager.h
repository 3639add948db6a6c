#pragma once
// The ad manager: the one owner of every ad the game shows (banner, rectangle banner,
// interstitial, rewarded), created on first use on a long-lived host of its own. Each format
// is requested on a delay of game time; loads and rewards come back from the ad SDK's thread
// and are handed to the main thread before they touch anything. Every failure the SDK raises
// is logged as an exception and ends only the operation it happened in.
#include "platform/adsdk/ad_sdk.h"
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sc {

enum class BannerPos { Top = 0, Bottom = 1 };
enum class RectBannerPos { TopLeft = 0, BottomLeft = 1 };
// What a watched rewarded ad pays.
enum class RewardType { None = -1, Respawn = 0, Cash = 1, SkipLevel = 2 };

class AdsManager : public Component {
 public:
  // Created on demand, kept across every scene switch.
  static AdsManager* GetOrCreate();
  static constexpr int kRewardedCash = 5000;  // what a watched cash video adds

  BannerPos BannerPosition = BannerPos::Top;
  RectBannerPos RectBannerPosition = RectBannerPos::TopLeft;
  std::string AdmobBannerID;
  std::string RectBannerID;
  std::string AdmobIntersID;
  std::string myAdmobRewardedID;

  std::unique_ptr<adsdk::BannerView> bannerView1;
  std::unique_ptr<adsdk::BannerView> rectBannerView;
  std::shared_ptr<adsdk::InterstitialAd> interstitial;
  std::shared_ptr<adsdk::RewardedAd> rewardedAd;
  // What lasts the run, whatever becomes of the manager: the engine's, so the next run starts anew.
  struct Run {
    bool isInitialized = false;  // once per run
  };
  static Run& run();
  RewardType rewardType = RewardType::None;  // the reward the ad on screen pays

  void InitializeAds();
  void ShowBanner();
  void HideBanner();
  void ShowBannerRectangle();
  void HideAdmobBannerRectangle();
  void ShowAdmobInterstitial();
  void HideAllAds();
  void DestroyAdmobBannerTop();
  void DestroyAdmobRectangle();
  void DestroyInterstitial();
  void OpenAdInspector();

  bool RewardIsAvailable();
  void ShowAdmobRewarded(RewardType value);
  // The reward callback given to the SDK with each show; callable from any thread, it hands
  // the reward to the main thread (dropped if the manager is gone by then).
  std::function<void(adsdk::Reward)> RewardCallback();
  // What a watched ad pays in the mission, registered by its controller while it lives (the
  // newest holds): a respawn, the end of the cash offer once its 5000 are paid, a skipped
  // level. Without one, only the cash is paid.
  struct MissionRewards {
    std::function<void()> OnRespawnAdComplete;
    std::function<void()> OnTrippleRewardAdComplete;
    std::function<void()> OnSkipLevelAdComplete;
  };
  static Registration RegisterMissionRewards(MissionRewards rewards);

  void Awake() override;

 private:
  Routine RequestBanner(float time);
  Routine RequestRectBanner(float time);
  Routine RequestInterstitial(float time);
  Routine RequestRewardBasedVideo(float time);
  void OnInterstitialLoaded(std::shared_ptr<adsdk::InterstitialAd> ad, std::optional<adsdk::AdError> error);
  void OnRewardedLoaded(std::shared_ptr<adsdk::RewardedAd> ad, std::optional<adsdk::AdError> error);
  void OnUserEarnedReward(const adsdk::Reward& reward);
  void GiveRewards();
  // Runs f; a failure it raises is logged as an exception of the manager. False then.
  template <class F> bool Guard(F&& f);
  // A completion the SDK may call on its own thread, run on the main thread with this manager.
  template <class... A> std::function<void(A...)> OnMainThread(void (AdsManager::*handler)(A...));

  Registration creatives_;
  std::vector<Registration> flowAds_;  // what the scene switches and mission starts ask for
  static inline Ref<AdsManager> instance_;
  static inline Registry<MissionRewards> missionRewards_;
};

}  // namespace sc
