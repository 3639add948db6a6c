/*
 * Gives a tester manual control of the ads through the shared AdsManager, and probes three text
 * references for a missing one. The buttons unlock once, by a timer in Update; the banner toggles
 * remember the panel's own last request, not what is on screen.
 */
#include "ads/ad_test_panel.h"

#include "ads/ads_manager.h"
#include "flow/call_stack.h"
#include "platform/core/time.h"
#include "platform/log/log.h"

namespace sc {

void AdMediationTestDemo::Update() {
  if (adActive) return;
  // Unscaled time, so slowing or pausing the game does not delay the buttons.
  currentTime += Time::unscaledDeltaTime();
  if (currentTime >= 5.0f) {
    enableBtns(true);
    adActive = true;
  }
}

void AdMediationTestDemo::enableBtns(bool isEnabled) {
  for (const auto& b : {testSuiteBtn, bannerBtn, rectBtn, intersBtn, rewardedBtn, resetGDPRBtn}) b->interactable = isEnabled;
}

void AdMediationTestDemo::showBannerAd() {
  bool was = showBanner;
  showBanner = !was;
  if (was) AdsManager::GetOrCreate()->HideBanner();
  else AdsManager::GetOrCreate()->ShowBanner();
}

void AdMediationTestDemo::showRectAd() {
  bool was = showRect;
  showRect = !was;
  if (was) AdsManager::GetOrCreate()->HideAdmobBannerRectangle();
  else AdsManager::GetOrCreate()->ShowBannerRectangle();
}

void AdMediationTestDemo::showInters() { AdsManager::GetOrCreate()->ShowAdmobInterstitial(); }
void AdMediationTestDemo::showRewarded() { AdsManager::GetOrCreate()->ShowAdmobRewarded(RewardType::Respawn); }
void AdMediationTestDemo::showAdInspector() { AdsManager::GetOrCreate()->OpenAdInspector(); }

// The first missing reference ends the sequence: with Second missing, First is cleared, "here" is
// not logged and Third is left alone.
void Exceptiion_Test::Enter_Value() {
  try {
    First->SetText("");
    Second->SetText("");
    Log::Info("here");
    Third->SetText("");
  } catch (const MissingReferenceError& e) {
    Log::Info(CallStackText(e));
  }
}

}  // namespace sc
