#pragma once
// The network's on-screen pieces, made of UI objects on the SDK's own canvas (above every
// canvas of the game): banner views, the full-screen presentation, the inspector, the consent
// form. Internal to the SDK.
#include "platform/adsdk/ad_sdk.h"
#include "platform/core/ref.h"

#include <functional>
#include <memory>

namespace sc::ui {
class Text;
}

namespace sc::adsdk {

struct AdCore {
  AdCore(AdFormat f, std::string id) : format(f), unitId(std::move(id)) {}
  const AdFormat format;
  const std::string unitId;
  mutable std::mutex mutex;  // the worker finishes loads while the main thread asks
  UnitState state = UnitState::Loading;
  Creative creative;
  std::string responseId;
  bool destroyed = false;
};

inline constexpr int kAdCanvasOrder = 10000;

// A banner view's object under the overlay, hidden; FillBanner puts a creative in it.
GameObject* MakeBannerObject(GameObject* overlay, AdSize size, AdPosition position);
void FillBanner(GameObject* banner, const Creative& creative);

// One full-screen ad on screen. Ticks on real time (the game is suspended meanwhile).
class Presentation {
 public:
  Presentation(AdSdk& sdk, std::shared_ptr<AdCore> core, std::function<void(Reward)> onReward);
  ~Presentation();
  void Tick(double realSeconds);
  void OnBack();     // Esc / Backspace / Start / B
  void OnAccept();   // Shift / A: the question's default answer
  bool closeRequested() const { return closeRequested_; }
  const std::shared_ptr<AdCore>& core() const { return core_; }

 private:
  void PressClose();
  void Earn();

  AdSdk& sdk_;
  std::shared_ptr<AdCore> core_;
  std::function<void(Reward)> onReward_;
  bool rewarded_;
  double elapsed_ = 0;
  double length_;
  bool earned_ = false;
  bool confirming_ = false;
  bool closeRequested_ = false;
  Ref<GameObject> root_, close_, confirm_;
  Ref<ui::Text> countdown_;
};

// The inspector overlay; Refresh rewrites its lines.
GameObject* MakeInspector(GameObject* overlay, std::function<void()> onClose);
void RefreshInspector(GameObject* inspector, const AdSdk& sdk);

// The consent form's modal; onAnswer(true) on accept.
GameObject* MakeConsentForm(GameObject* overlay, const ConsentFormLook& look, std::function<void(bool)> onAnswer);

}  // namespace sc::adsdk
