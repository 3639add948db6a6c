/*
 * Requests, holds, shows and replaces the game's ads through the ad SDK. InitializeAds schedules
 * one delayed request per format; banners are then kept as hidden views, while full-screen ads
 * arrive later through a handler on the main thread. Asking for a full-screen ad, whether or not
 * one is ready, schedules the next request, so the supply renews itself. A rewarded ad pays
 * through rewardType, which is set before the show and consumed by GiveRewards.
 */
#include "ads/ads_manager.h"

#include "ads/house_creatives.h"
#include "flow/game_events.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "state/cash.h"

namespace sc {

using adsdk::AdPosition;
using adsdk::AdRequest;
using adsdk::AdSize;

// instance_ reads null once the manager is gone, so the next call builds a new one. Marking the
// host keeps the held ads and the flow subscriptions across scene loads.
AdsManager* AdsManager::GetOrCreate() {
  if (!instance_) {
    GameObject* host = GameObject::Create("AdsManager");
    SceneLoader::DontDestroyOnLoad(host);
    instance_ = host->AddComponent<AdsManager>();
  }
  return instance_.get();
}

AdsManager::Run& AdsManager::run() { return Engine::Current().Service<Run>(); }

void AdsManager::Awake() {
  if (auto* sdk = adsdk::AdSdk::Current()) creatives_ = sdk->AddCreativeSource(HouseCreatives);
  // The handlers capture a bare this, so their registrations are kept in a member and end with the
  // manager.
  flowAds_.push_back(GameEvents::InterstitialAsked.Subscribe([this] { ShowAdmobInterstitial(); }));
  flowAds_.push_back(GameEvents::RectBannerAsked.Subscribe([this] { ShowBannerRectangle(); }));
  flowAds_.push_back(GameEvents::LoadingScreenHidden.Subscribe([this] { HideAdmobBannerRectangle(); }));
  flowAds_.push_back(GameEvents::MissionStarting.Subscribe([this] { ShowBanner(); }));
  flowAds_.push_back(GameEvents::EditorStarted.Subscribe([this] { HideAllAds(); }));
}

// Catches std::exception and what derives from it; other thrown types pass through. Whatever
// follows the throwing call inside f is skipped, so a step that must happen regardless belongs
// after Guard, not in f.
template <class F>
bool AdsManager::Guard(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Log::Exception(gameObject()->name, e.what());
    return false;
  }
}

template <class... A>
std::function<void(A...)> AdsManager::OnMainThread(void (AdsManager::*handler)(A...)) {
  // The queue is fetched here, while the callback is being made, so the SDK's thread never has to
  // ask for the current engine. The arguments are copied into the posted closure, because a
  // reference would not outlast the SDK's call. self is resolved only when the closure runs, and a
  // manager gone by then drops the call.
  return [queue = Engine::Current().mainThreadQueue(), self = Ref<AdsManager>(this), handler](A... args) {
    queue->Post([self, handler, args...] {
      if (AdsManager* m = self.get()) (m->*handler)(args...);
    });
  };
}

void AdsManager::InitializeAds() {
  if (run().isInitialized) return;
  // Set before the SDK is started, so a failed start is not repeated by a later call in the same
  // run. The waits of 1, 2, 4 and 6 seconds stagger the requests; each reads its ad id when its
  // wait ends, so the ids must be set by then.
  run().isInitialized = true;
  Guard([] { adsdk::AdSdk::Require().Initialize([] {}); });
  StartRoutine(RequestBanner(1));
  StartRoutine(RequestRectBanner(2));
  StartRoutine(RequestInterstitial(4));
  StartRoutine(RequestRewardBasedVideo(6));
}

// ---- requests ----

Routine AdsManager::RequestBanner(float time) {
  co_await WaitForSeconds{time};
  Log::Info("RequestBanner");
  Guard([this] {
    AdSize size = AdSize::AnchoredAdaptive(AdSize::FullWidth());
    AdPosition position = BannerPosition == BannerPos::Bottom ? AdPosition::Bottom : AdPosition::Top;
    // The view it replaces goes with it, never to be shown again.
    bannerView1 = std::make_unique<adsdk::BannerView>(AdmobBannerID, size, position);
    bannerView1->LoadAd(AdRequest{});
    // Hidden straight after the load is asked for, so the banner stays off screen until
    // ShowBanner.
    bannerView1->Hide();
  });
}

Routine AdsManager::RequestRectBanner(float time) {
  co_await WaitForSeconds{time};
  Log::Info("RequestRectBanner");
  Guard([this] {
    AdPosition position = RectBannerPosition == RectBannerPos::TopLeft ? AdPosition::TopLeft : AdPosition::BottomLeft;
    rectBannerView = std::make_unique<adsdk::BannerView>(RectBannerID, AdSize::MediumRectangle(), position);
    rectBannerView->LoadAd(AdRequest{});
    rectBannerView->Hide();
  });
}

Routine AdsManager::RequestInterstitial(float time) {
  co_await WaitForSeconds{time};
  Log::Info("RequestInterstitial");
  Guard([this] {
    // The old ad is let go before the new one is asked for, so interstitial stays null until
    // OnInterstitialLoaded stores the result, and remains null if the load fails.
    if (interstitial) {
      interstitial->Destroy();
      interstitial.reset();
    }
    adsdk::InterstitialAd::Load(AdmobIntersID, AdRequest{}, OnMainThread(&AdsManager::OnInterstitialLoaded));
  });
}

Routine AdsManager::RequestRewardBasedVideo(float time) {
  co_await WaitForSeconds{time};
  Log::Info("RequestRewardBasedVideo");
  Guard([this] {
    if (rewardedAd) {
      // One still on screen plays on and pays out: the SDK keeps it until it closes.
      rewardedAd->Destroy();
      rewardedAd.reset();
    }
    adsdk::RewardedAd::Load(myAdmobRewardedID, AdRequest{}, OnMainThread(&AdsManager::OnRewardedLoaded));
  });
}

void AdsManager::OnInterstitialLoaded(std::shared_ptr<adsdk::InterstitialAd> ad, std::optional<adsdk::AdError> error) {
  // A missing ad counts as a failure even without an error, in which case the logged reason is
  // empty. No retry starts here: the next ShowAdmobInterstitial schedules one.
  if (!ad || error) {
    Log::Error("interstitial ad failed to load an ad with error : " + (error ? error->ToString() : std::string()));
    return;
  }
  Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
  interstitial = std::move(ad);
}

void AdsManager::OnRewardedLoaded(std::shared_ptr<adsdk::RewardedAd> ad, std::optional<adsdk::AdError> error) {
  if (!ad || error) {
    Log::Error("Rewarded ad failed to load an ad with error : " + (error ? error->ToString() : std::string()));
    return;
  }
  Log::Info("Rewarded ad loaded with response : " + ad->GetResponseInfo().ToString());
  rewardedAd = std::move(ad);
}

// ---- showing and hiding ----

void AdsManager::ShowBanner() {
  Guard([this] {
    if (bannerView1) bannerView1->Show();
    else StartRoutine(RequestBanner(1));  // made hidden: a later ShowBanner shows it
  });
}

void AdsManager::HideBanner() {
  if (!bannerView1) return;
  Guard([this] { bannerView1->Hide(); });
}

void AdsManager::ShowBannerRectangle() {
  Guard([this] {
    if (rectBannerView) rectBannerView->Show();
    else StartRoutine(RequestRectBanner(1));
  });
}

void AdsManager::HideAdmobBannerRectangle() {
  if (!rectBannerView) return;
  Guard([this] { rectBannerView->Hide(); });
}

void AdsManager::ShowAdmobInterstitial() {
  Guard([this] {
    if (interstitial && interstitial->CanShowAd()) interstitial->Show();
    // Shown or not: five seconds on, the next one (or the retry) is loaded.
    StartRoutine(RequestInterstitial(5));
  });
}

void AdsManager::HideAllAds() {
  HideBanner();
  HideAdmobBannerRectangle();
}

void AdsManager::DestroyAdmobBannerTop() {
  if (!bannerView1) return;
  Guard([this] { bannerView1->Destroy(); });
  // Outside Guard, so the view is dropped even when Destroy fails. The next ShowBanner then finds
  // none and requests a new one.
  bannerView1.reset();
}

void AdsManager::DestroyAdmobRectangle() {
  if (!rectBannerView) return;
  Guard([this] { rectBannerView->Destroy(); });
  rectBannerView.reset();
}

void AdsManager::DestroyInterstitial() {
  if (!interstitial) return;
  Guard([this] { interstitial->Destroy(); });
  interstitial.reset();
}

void AdsManager::OpenAdInspector() {
  Guard([] { adsdk::AdSdk::Require().OpenAdInspector([] {}); });
}

// ---- rewarded ads ----

bool AdsManager::RewardIsAvailable() {
  if (!rewardedAd) return false;
  bool ready = false;
  // ready starts out false, so a failure inside CanShowAd reads as no reward available.
  Guard([&] { ready = rewardedAd->CanShowAd(); });
  return ready;
}

void AdsManager::ShowAdmobRewarded(RewardType value) {
  // Stored before the show because the SDK's callback carries only its own Reward; GiveRewards
  // looks here to learn what the game owes.
  rewardType = value;
  Guard([this] {
    if (rewardedAd && rewardedAd->CanShowAd()) {
      rewardedAd->Show(RewardCallback());
      // The ad just shown stays in rewardedAd until this request releases it ten seconds on; with
      // nothing to show, the wait is five.
      StartRoutine(RequestRewardBasedVideo(10));
    } else {
      StartRoutine(RequestRewardBasedVideo(5));
    }
  });
}

std::function<void(adsdk::Reward)> AdsManager::RewardCallback() {
  auto toMain = OnMainThread<const adsdk::Reward&>(&AdsManager::OnUserEarnedReward);
  return [toMain](adsdk::Reward reward) { toMain(reward); };
}

Registration AdsManager::RegisterMissionRewards(MissionRewards rewards) {
  return missionRewards_.Add(std::move(rewards));
}

void AdsManager::OnUserEarnedReward(const adsdk::Reward& reward) {
  Log::Info("Rewarded ad rewarded the user. Type: {}, amount: {}.", reward.Type, reward.Amount);
  GiveRewards();
}

void AdsManager::GiveRewards() {
  Log::Info("GiveRewards");
  RewardType type = rewardType;
  rewardType = RewardType::None;  // cleared first: a stray second callback, or a failure below, grants nothing more
  // Null when no mission is registered; respawn and skip then do nothing.
  const MissionRewards* mission = missionRewards_.newest();
  Guard([type, mission] {
    switch (type) {
      case RewardType::SkipLevel:
        if (mission) mission->OnSkipLevelAdComplete();
        break;
      case RewardType::Cash:
        // Cash goes first, so a failing mission callback cannot cost the player the payment: for
        // Cash, 5000 is added, then the panel is told.
        AddCash(kRewardedCash);
        // Paid once per complete panel: the offer ends here.
        if (mission) mission->OnTrippleRewardAdComplete();
        break;
      case RewardType::Respawn:
        if (mission) mission->OnRespawnAdComplete();
        break;
      case RewardType::None:
        break;
    }
  });
}

}  // namespace sc
