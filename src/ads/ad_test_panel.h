#pragma once
// A developer's panel for trying every ad format by hand (--scene adtest), and a small
// diagnostic that clears three labels and logs where a missing one stopped it.
#include "platform/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace sc {

class GDPRScript;

class AdMediationTestDemo : public Component {
 public:
  Ref<ui::Button> testSuiteBtn, bannerBtn, rectBtn, intersBtn, rewardedBtn, resetGDPRBtn;
  float currentTime = 0;  // real seconds since start, until the buttons are enabled
  bool showBanner = false;
  bool showRect = false;
  bool adActive = false;

  void Start() override { enableBtns(false); }
  void Update() override;

  void showAdInspector();
  void showBannerAd();
  void showRectAd();
  void showInters();
  void showRewarded();

 private:
  void enableBtns(bool isEnabled);
};

class Exceptiion_Test : public Component {
 public:
  Ref<ui::Text> First, Second, Third;
  void Enter_Value();
};

}  // namespace sc
