// The car store in the menu: cards, packing into the first slots, buying and its refusal.
#include "scenes/menus/menu_fixture.h"

#include "menus/store_panel.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"

#include <algorithm>

namespace sc {
namespace {

// Runs the store panel inside the loaded menu and reads the result off the cards themselves.
// Ownership comes from stored preferences: a test either writes it while the menu restarts or
// earns it by tapping a card, then compares where the cards ended up. Slots turns card positions
// into slot numbers, so one list shows both which cards are hidden and how the rest closed up. The
// cases also follow the cash, the message texts and the back stack that opens and closes the
// panel.
class CarStoreTest : public MenuTest {
 protected:
  StorePanel* store() { return StorePanel::Instance(); }
  // The slot each card sits in (by its captured x), or -1 when hidden.
  std::vector<int> Slots() {
    std::vector<int> out;
    for (size_t i = 0; i < store()->CarBuyButtons.size(); ++i) {
      ui::RectTransform* r = store()->CarButtonRectTransforms[i];
      // Slot n starts at x = 20 + 270n, so a card at x = 290 gives 270 / 270 + 0.5 = 1.5, cut to
      // 1. Without the added half, a position a hair under 290 would count as slot 0.
      out.push_back(store()->CarBuyButtons[i]->gameObject()->activeSelf() ? static_cast<int>((r->anchoredPosition.x - 20.f) / 270.f + 0.5f) : -1);
    }
    return out;
  }
  // How far the list scrolls past its last card shown: the same margin as before the first.
  float GapAfterLastCard() {
    ui::RectTransform* content = ui::RectOf(store()->CarsPanel->GetComponent<ui::ScrollRect>()->content.get());
    float end = 0.f;
    for (size_t i = 0; i < store()->CarBuyButtons.size(); ++i)
      if (store()->CarBuyButtons[i]->gameObject()->activeSelf()) {
        ui::RectTransform* r = store()->CarButtonRectTransforms[i];
        // Takes the rightmost right edge rather than the last entry's, because the last cards in
        // the list may be hidden. With none shown the end stays 0 and the gap is the whole content
        // width.
        end = std::max(end, r->anchoredPosition.x + r->sizeDelta.x);
      }
    return content->sizeDelta.x - end;
  }
  // Writes the ownership key directly, so the test's cash and current car stay out of it.
  void Own(int car) { PreferenceStore::SetInt(S_AllCars::Instance()->CarOwnershipKeys[car], 1); }
};

TEST_F(CarStoreTest, AFreshInstallShowsEveryCardWithItsPictureAndPrice) {
  ASSERT_TRUE(store());
  ASSERT_EQ(store()->CarBuyButtons.size(), 4u);
  const char* prices[] = {"8,000", "15,000", "25,000", "50,000"};
  for (int id = 1; id <= 4; ++id) {
    // Cards are numbered from 1 but the store's lists from 0: CarCard2 is entry 1 in Slots.
    auto* card = Obj("CarCard" + std::to_string(id))->GetComponent<CarBuyButton>();
    EXPECT_EQ(card->id, id);
    EXPECT_EQ(card->image->sprite, "car_card_" + std::to_string(id));
    EXPECT_EQ(card->PriceCashText->text(), prices[id - 1]);
  }
  store()->UpdateStore();
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(CarStoreTest, OwnedCardsHideAndTheOthersPackIntoTheFirstSlots) {
  struct Case {
    std::vector<int> owned;
    std::vector<int> slots;
  };
  // Owning cars 1 and 3 hides entries 0 and 2, so car 2 moves to slot 0 and car 4 to slot 1: {-1,
  // 0, -1, 1}.
  for (const Case& c : std::vector<Case>{{{1}, {-1, 0, 1, 2}}, {{2}, {0, -1, 1, 2}}, {{1, 2}, {-1, -1, 0, 1}},
                                         {{1, 3}, {-1, 0, -1, 1}}, {{1, 2, 3, 4}, {-1, -1, -1, -1}}}) {
    Restart(true, [&] {
      for (int car : c.owned) Own(car);
    });
    store()->UpdateStore();
    store()->UpdateStore();  // a second call changes nothing
    EXPECT_EQ(Slots(), c.slots) << "owned " << c.owned.size() << " first " << c.owned[0];
  }
}

TEST_F(CarStoreTest, BuyingFromACardPaysHidesItAndPacksTheRest) {
  // 16,000 less car 2's 15,000 leaves 1,000, which is also too little for car 3 at 25,000, so the
  // refusal below needs no new setup.
  Cash(16000);
  store()->UpdateStore();
  store()->OpenPanel();
  world->Seconds(0.5);
  Tap("CarCard2");
  EXPECT_EQ(Cash(), 1000);
  EXPECT_EQ(GameManager::Instance->cashButtonText->text(), "1,000");
  EXPECT_TRUE(S_AllCars::Instance()->IsCarBought(2));
  EXPECT_EQ(S_AllCars::Instance()->PP_CurrentCar(), 2);
  EXPECT_EQ(Slots(), (std::vector<int>{0, -1, 1, 2}));
  EXPECT_FLOAT_EQ(GapAfterLastCard(), 20.f) << "the list ends after the last card";
  ASSERT_TRUE(store()->PurchasedText->gameObject()->activeInHierarchy());
  EXPECT_EQ(store()->PurchasedText->text(), S_AllCars::Instance()->carDescriptions[2].CarName + " is yours and ready to drive!");

  // Too little cash now: the message comes up and nothing else changes.
  Tap("CarCard3");
  ASSERT_TRUE(world->Until([] { return SceneLoader::GetSceneByBuildIndex(4) && Obj("infoParagraph"); }, 600));
  world->Frames(2);
  EXPECT_EQ(Obj("infoParagraph")->GetComponent<ui::Text>()->text(), "Not Enough Money");
  EXPECT_EQ(Cash(), 1000);
  EXPECT_FALSE(S_AllCars::Instance()->IsCarBought(3));
  EXPECT_EQ(S_AllCars::Instance()->PP_CurrentCar(), 2);
  EXPECT_EQ(Slots(), (std::vector<int>{0, -1, 1, 2}));
}

TEST_F(CarStoreTest, TheCashButtonOpensTheStoreThroughTheBackStack) {
  Tap("CashButton");
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), Obj("StorePanel"));
  EXPECT_TRUE(Obj("StorePanel")->activeInHierarchy());
  EXPECT_TRUE(MainMenu::Instance->BackButton->activeSelf());
  BackStack::Instance->Pop();
  EXPECT_FALSE(Obj("StorePanel")->activeInHierarchy());
  EXPECT_TRUE(MainMenu::Instance->Panel->activeSelf());
}

}  // namespace
}  // namespace sc
