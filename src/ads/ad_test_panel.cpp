#include "ads/ad_test_panel.h"

#include "ads/ads_manager.h"
#include "platform/core/time.h"
#include "platform/log/log.h"

#include <execinfo.h>

#include <cstdlib>

namespace sc {

void AdMediationTestDemo::Update() {
  if (adActive) return;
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
  if (was) AdsManager::Instance()->HideBanner();
  else AdsManager::Instance()->ShowBanner();
}

void AdMediationTestDemo::showRectAd() {
  bool was = showRect;
  showRect = !was;
  if (was) AdsManager::Instance()->HideAdmobBannerRectangle();
  else AdsManager::Instance()->ShowBannerRectangle();
}

void AdMediationTestDemo::showInters() { AdsManager::Instance()->ShowAdmobInterstitial(); }
void AdMediationTestDemo::showRewarded() { AdsManager::Instance()->ShowAdmobRewarded(0); }
void AdMediationTestDemo::showAdInspector() { AdsManager::Instance()->OpenAdInspector(); }

namespace {
std::string StackTrace() {
  void* frames[32];
  int n = backtrace(frames, 32);
  std::string text;
  char** names = backtrace_symbols(frames, n);
  for (int i = 0; names && i < n; ++i) text += std::string(i ? "\n  at " : "  at ") + names[i];
  std::free(names);
  return text;
}
}  // namespace

void Exceptiion_Test::Enter_Value() {
  try {
    First->SetText("");
    Second->SetText("");
    Log::Info("here");
    Third->SetText("");
  } catch (const MissingReferenceError& e) {
    Log::Info(std::string(e.what()) + "\n" + StackTrace());
  }
}

}  // namespace sc
