#include "menus/store_panel.h"

#include "audio/sound_manager.h"
#include "flow/back_stack.h"
#include "flow/game_manager.h"
#include "menus/garage_panel.h"
#include "menus/main_menu.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/widgets.h"
#include "platform/ui/selectable.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "state/number_format.h"

#include <algorithm>

namespace sc {

void CarBuyButton::Init() {
  // Without the shared resources (damaged, and logged so) the card goes without its picture.
  if (auto resources = S_MyResources::Instance()) image->sprite = resources->CarButtonSprite.at(id - 1);
  PriceCashText->SetText(FormatN0(S_AllCars::Instance()->CarPrices.at(id)));
}

void CarBuyButton::BuyWithCash() {
  if (!S_AllCars::Instance()->BuyCar(id, true)) return;  // "Not Enough Money" is on show
  gameObject()->SetActive(false);
  if (SoundManager::Instance) SoundManager::Instance->PlaySFX(AudioClipType::Checkpoint);
  if (StorePanel* store = StorePanel::Instance()) {
    store->UpdateStore();
    store->ShowPurchased(id);
  }
  if (GaragePanel* garage = GaragePanel::Instance.get()) garage->UpdatePanel();
}

StorePanel* StorePanel::Instance() {
  if (!cached_) cached_ = FindObjectOfType<StorePanel>();
  return cached_.get();
}

void StorePanel::Awake() { opener_ = GameManager::RegisterStore([this] { OpenPanel(); }); }

void StorePanel::Start() {
  for (CarBuyButton* card : CarBuyButtons) card->Init();
  // Outside the menu nobody else brings the store up to date, and an owned car's card would
  // sell the car a second time.
  UpdateStore();
}

void StorePanel::UpdateStore() {
  auto cars = S_AllCars::Instance();
  for (size_t i = 0; i < CarBuyButtons.size(); ++i)
    if (cars->IsCarBought(static_cast<int>(i) + 1)) CarBuyButtons[i]->gameObject()->SetActive(false);
  AlignCarButtons();
  FocusAffordableCar();
}

void StorePanel::AlignCarButtons() {
  if (slots_.empty())
    for (ui::RectTransform* r : CarButtonRectTransforms)
      slots_.push_back({r->anchorMin, r->anchorMax, r->anchoredPosition, r->sizeDelta});
  size_t s = 0;
  for (size_t i = 0; i < CarBuyButtons.size(); ++i) {
    if (!CarBuyButtons[i]->gameObject()->activeSelf()) continue;
    ui::RectTransform* r = CarButtonRectTransforms[i];
    const Slot& slot = slots_[s++];
    r->anchorMin = slot.anchorMin;
    r->anchorMax = slot.anchorMax;
    r->anchoredPosition = slot.anchoredPosition;
    r->sizeDelta = slot.sizeDelta;
  }
  // The list ends after the last card shown, so no empty slots are left to scroll to.
  auto* list = CarsPanel ? CarsPanel->GetComponent<ui::ScrollRect>() : nullptr;
  if (!list || !list->content || slots_.empty()) return;
  const float margin = slots_.front().anchoredPosition.x;
  const float end = s > 0 ? slots_[s - 1].anchoredPosition.x + slots_[s - 1].sizeDelta.x + margin : 0.f;
  list->content->sizeDelta.x = std::max(ui::RectOf(list)->rect().w, end);
  list->SetHorizontalNormalizedPosition(list->horizontalNormalizedPosition());  // back inside the shorter list
}

void StorePanel::ShowPurchased(int car) {
  if (!PurchasedText) return;
  PurchasedText->SetText(S_AllCars::Instance()->carDescriptions.at(car).CarName + " is yours and ready to drive!");
  PurchasedText->gameObject()->SetActive(true);
}

// Keys start on the first car the player can buy now; the scene's own choice (the store's
// close) stays last.
void StorePanel::FocusAffordableCar() {
  auto* first = Panel->GetComponent<ui::FirstSelected>();
  if (!first || first->candidates.empty()) return;
  std::vector<ui::Selectable*> order;
  const int cash = Cash();
  for (CarBuyButton* card : CarBuyButtons)
    if (card->gameObject()->activeSelf() && cash >= S_AllCars::Instance()->CarPrices.at(card->id))
      order.push_back(card->GetComponent<ui::Button>());
  order.push_back(first->candidates.back().get());
  ui::FocusFirst(Panel, order);
}

void StorePanel::OpenPanel() {
  if (PurchasedText) PurchasedText->gameObject()->SetActive(false);
  FocusAffordableCar();
  if (MainMenu* menu = MainMenu::Instance.get()) {
    menu->BackButton->SetActive(true);
    BackStack::Instance->Push(Panel);
  } else {
    Panel->SetActive(true);
  }
}

void StorePanel::OpenCarsPanel() { CarsPanel->SetActive(true); }
void StorePanel::ClickCarsToggle() { CarsToggle->SetIsOn(true); }

}  // namespace sc
