// The message pop-up: opened by a purchase the cash can't pay, over whatever is shown, and
// closed without touching the scene below.
#include "scenes/flow/flow_fixture.h"

#include "flow/information_panel.h"
#include "platform/ui/graphic.h"

namespace sc {
namespace {

// Every object of a scene with its active flag and component count, in tree order.
std::vector<std::string> Snapshot(const Scene& s) {
  std::vector<std::string> out;
  // A std::function and not auto, because the walk calls itself for each child and a lambda held
  // in auto can't name itself.
  std::function<void(const GameObject&, const std::string&)> walk = [&](const GameObject& g, const std::string& at) {
    std::string path = at + "/" + g.name;
    // activeSelf is the object's own flag, so hiding a parent changes the parent's line alone, not
    // those of its children. A component added or removed shows in the count.
    out.push_back(path + (g.activeSelf() ? " on " : " off ") + std::to_string(g.components().size()));
    for (const auto& c : g.children()) walk(*c, path);
  };
  for (const auto& r : s.roots()) walk(*r, "");
  return out;
}

class PopupTest : public FlowTest {
 protected:
  // Looks the scene up anew on each call, so it gives null once the pop-up is closed instead of a
  // stale pointer.
  GameObject* Popup(std::string_view path) {
    Scene* s = SceneLoader::GetSceneByBuildIndex(4);
    return s ? s->Find(path) : nullptr;
  }
  // Checks nothing on the way: call it only while scene 4 is loaded, which is why both tests
  // assert Loaded(4) first.
  std::string PopupText(const char* label) {
    return Popup(std::string("PopupCanvas/Window/") + label)->GetComponent<ui::Text>()->text();
  }
  GameObject* cashButton() { return SceneLoader::GetSceneByBuildIndex(1)->Find("Managers/CornerCanvas/TopRightPanel/CashButton"); }
};

TEST_F(PopupTest, NotEnoughMoneyCoversTheMenuAndClosesCleanly) {
  world.Frames(10);
  auto cars = S_AllCars::Instance();
  // Leaves the cash exactly 1,234 short of car 3, the amount the detail text must show and the
  // balance that must be unchanged at the end.
  Cash(cars->CarPrices[3] - 1234);
  const Scene& menu = *SceneLoader::GetSceneByBuildIndex(2);
  ASSERT_TRUE(events->TapObject(cashButton()));  // the store
  world.Seconds(0.5);
  // Taken with the store already open, so the later comparison covers only what the pop-up and the
  // refused purchase did.
  const auto menuBefore = Snapshot(menu);
  const auto persistentBefore = Snapshot(*SceneLoader::GetSceneByBuildIndex(1));

  ASSERT_TRUE(events->TapObject(menu.Find("MenuCanvas/Store/StorePanel/Window/CarsPanel/Content/CarCard3")));
  EXPECT_FALSE(cars->IsCarBought(3));
  ASSERT_TRUE(world.Until([] { return Loaded(4); }, 30));
  world.Frames(1);
  EXPECT_EQ(PopupText("infoHeading"), "");
  EXPECT_EQ(PopupText("infoParagraph"), "Not Enough Money");
  EXPECT_EQ(PopupText("infoDetail"),
            "You need 1,234 more coins. Finish levels to earn them, or watch the reward video after a level.")
      << "how much is missing and how to earn it";
  EXPECT_FALSE(Popup("PopupCanvas/Window/infoHeading")->activeSelf()) << "an empty heading takes no room";
  EXPECT_EQ(ActiveScene(), 2) << "the menu stays the active scene";
  std::string why;
  EXPECT_FALSE(events->TapObject(cashButton(), &why));
  EXPECT_NE(why.find("covered"), std::string::npos) << why;

  InformationPanel::Instance->NotEnoughMoney(100);  // one pop-up at a time
  world.Frames(5);
  int popups = 0;
  // Counts over all loaded scenes, since GetSceneByBuildIndex returns a single scene and would
  // hide a second pop-up.
  for (Scene* s : SceneLoader::LoadedScenes()) popups += s->buildIndex() == 4;
  EXPECT_EQ(popups, 1);

  ASSERT_TRUE(events->TapObject(Popup("PopupCanvas/Window/CloseButton"), &why)) << why;
  world.Frames(3);
  EXPECT_EQ(SceneLoader::GetSceneByBuildIndex(4), nullptr);
  EXPECT_EQ(FindObjectOfType<InformationDetails>(), nullptr);
  EXPECT_EQ(Snapshot(menu), menuBefore);
  EXPECT_EQ(Snapshot(*SceneLoader::GetSceneByBuildIndex(1)), persistentBefore);
  EXPECT_EQ(Cash(), cars->CarPrices[3] - 1234);
  EXPECT_FALSE(cars->IsCarBought(3));
  EXPECT_EQ(cars->PP_CurrentCar(), 0);
  EXPECT_EQ(ActiveScene(), 2);
  // Left until after the snapshots are compared, because a tap that goes through may change the
  // objects they list.
  EXPECT_TRUE(events->TapObject(cashButton(), &why)) << why;
}

// The pop-up is no part of a switch: it stays over the next scene until it is closed.
TEST_F(PopupTest, APopupOutlivesASwitch) {
  InformationPanel::Instance->NotEnoughMoney(100);
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
  ASSERT_TRUE(FinishSwitch());
  ASSERT_TRUE(Loaded(4));
  EXPECT_EQ(ActiveScene(), 3);
  EXPECT_EQ(PopupText("infoParagraph"), "Not Enough Money");

  InformationPanel::Instance->Paragraph = "changed later";
  world.Frames(2);
  EXPECT_EQ(PopupText("infoParagraph"), "Not Enough Money") << "filled once, when it opened";
  FindObjectOfType<InformationDetails>()->Close();
  world.Frames(3);
  EXPECT_FALSE(SceneLoader::GetSceneByBuildIndex(4));
  // Closing must unload scene 4 alone: the mission and the level that the switch brought in stay.
  EXPECT_TRUE(Loaded(3) && Loaded(5));
}

}  // namespace
}  // namespace sc
