/*
 * Keeps the player's answer to the privacy policy in the preferences and shows the panel that asks
 * for it. While the answer is outstanding, an opening consent form is styled to match this panel;
 * once it is given, the form keeps its own look.
 */
#include "menus/privacy_policy.h"

#include "ads/ads_startup.h"

#include "flow/back_stack.h"
#include "flow/bottom_left_panel.h"
#include "flow/game_manager.h"
#include "menus/main_menu.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/rect_transform.h"
#include "state/addresses.h"

namespace sc {

PrivacyPolicy* PrivacyPolicy::Instance() {
  // Searches the scene only while no panel is cached; the result is null if there is none.
  if (!cached_) cached_ = FindObjectOfType<PrivacyPolicy>();
  return cached_.get();
}

void PrivacyPolicy::Awake() {
  consentForm_ = GDPRScript::FormOpening.Subscribe([this](adsdk::ConsentForm& form) {
    if (PrivacyAccepted()) return;
    // The two read as one flow: the same frame, numbered, and this panel hidden under the form.
    auto* window = Panel->Find("Window")->GetComponent<ui::RectTransform>();
    form.look = {.stepCaption = "1 of 2",
                 .frameWidth = window->sizeDelta.x,
                 .frameHeight = window->sizeDelta.y,
                 .frameTop = -window->anchoredPosition.y,
                 .opaqueBackdrop = true};
    StepCaption->SetActive(true);
  });
}

// A missing entry reads as 0, so a new player counts as not having accepted.
bool PrivacyPolicy::PrivacyAccepted() const { return PreferenceStore::GetInt("privacyPolicy", 0) != 0; }
void PrivacyPolicy::PrivacyAccepted(bool accepted) { PreferenceStore::SetInt("privacyPolicy", accepted ? 1 : 0); }

void PrivacyPolicy::OpenPanel() {
  MainMenu::Instance->BackButton->SetActive(true);
  BackStack::Instance->Push(Panel);
}

void PrivacyPolicy::Accept() {
  // This visit came through OpenPanel, which pushed the panel, so it must be popped. The first
  // consent is shown without a push, so below it is hidden directly and the menu parts held back
  // are switched on.
  if (PrivacyAccepted()) {  // opened again from the privacy button
    BackStack::Instance->Pop();
    return;
  }
  PrivacyAccepted(true);
  StepCaption->SetActive(false);
  Panel->SetActive(false);
  MainMenu::Instance->Panel->SetActive(true);
  GameManager::Instance->ShowTopRightPanel(true);
  BottomLeftPanel::Instance->ShowBottomLeftPanel(true);
}

void PrivacyPolicy::ReadMore() { Device::OpenURL(AddressSetting("PrivacyPolicyAddress")); }

}  // namespace sc
