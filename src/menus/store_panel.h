#pragma once
// The car store: a card per buyable car (catalogue index 1 on) with its picture and price.
// Owned cars' cards are hidden and the rest packed into the first card slots. In the menu it
// opens through the back stack; in a mission it is a plain overlay.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <glm/glm.hpp>

#include <vector>

namespace sc {

namespace ui {
class Image;
class RectTransform;
class Text;
class Toggle;
}  // namespace ui

class CarBuyButton : public Component {
 public:
  bool InitializedByStorePanel = true;
  int id = 1;  // the catalogue index of the car this card sells
  ui::Image* image = nullptr;
  ui::Text* PriceCashText = nullptr;

  void Start() override {
    if (!InitializedByStorePanel) Init();
  }
  void Init();
  void BuyWithCash();
};

class StorePanel : public Component {
 public:
  // The store of the loaded scenes, looked up again once the remembered one is gone; nullptr
  // when none is loaded.
  static StorePanel* Instance();

  GameObject* Panel = nullptr;
  GameObject* CarsPanel = nullptr;
  std::vector<CarBuyButton*> CarBuyButtons;  // card i sells car i + 1
  std::vector<ui::RectTransform*> CarButtonRectTransforms;  // their rectangles; the scene's layout is the slots
  ui::Toggle* CarsToggle = nullptr;
  ui::Text* PurchasedText = nullptr;  // says which car was just bought; hidden until then

  void Awake() override;
  void Start() override;
  void Init() { UpdateStore(); }
  void UpdateStore();
  void OpenPanel();
  void OpenCarsPanel();
  void ClickCarsToggle();
  void ShowPurchased(int car);

 private:
  struct Slot {
    glm::vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta;
  };
  void AlignCarButtons();
  void FocusAffordableCar();

  std::vector<Slot> slots_;  // captured on the first alignment
  Registration opener_;      // the top-right cash button and the pause panel open this store
  static inline Ref<StorePanel> cached_;
};

}  // namespace sc
