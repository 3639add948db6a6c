// The way back through the menu's panels: order, the limit, the back button's pictures, the
// corner buttons and the guarded steps when an object has gone missing.
#include "flow/back_stack.h"

#include "flow/bottom_left_panel.h"
#include "platform/analytics/analytics.h"
#include "platform/ui/rect_transform.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

// The back button's side of the main menu: its two pictures and the quit confirmation,
// registered as the menu registers them.
struct MenuStandIn : Component {
  Ref<GameObject> BackImage, QuitImage, QuitPanel;
  // The hooks capture this, so their handle is kept in the component they point to.
  Registration backButton;
  void Awake() override {
    backButton = BackStack::RegisterBackButton({
        .ShowPicture =
            [this](bool back) {
              // Exactly one of the two pictures is active after a call, which is the state
              // QuitPicture() looks for.
              BackImage->SetActive(back);
              QuitImage->SetActive(!back);
            },
        .AskToQuit = [this] { QuitPanel->SetActive(true); },
    });
  }
};

// Builds a small menu with a root panel and eleven others, all but the root hidden, and gives each
// test a stack that starts on the root with nothing recorded.
class BackStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.MakeScene(2, [this](SceneBuild&) {
      GameObject* root = GameObject::Create("Menu");
      stack = root->AddComponent<BackStack>();
      menu = root->AddComponent<MenuStandIn>();
      corner = root->AddComponent<BottomLeftPanel>();
      // Raised() reads the store button's RectTransform without a null check, so the buttons need
      // one from the start.
      for (const char* name : {"StoreButton", "MoreGamesButton"}) GameObject::Create(name, root)->AddComponent<ui::RectTransform>();
      corner->StoreButton = root->Find("StoreButton");
      corner->MoreGamesButton = root->Find("MoreGamesButton");
      // The hooks look these references up when called, so they may be filled in after
      // AddComponent, but must be set before the stack first uses a hook.
      menu->BackImage = GameObject::Create("BackImage", root);
      menu->QuitImage = GameObject::Create("QuitImage", root);
      menu->QuitPanel = GameObject::Create("QuitPanel", root);
      menu->QuitPanel->SetActive(false);
      rootPanel = GameObject::Create("Panel", root);
      // Eleven panels, because pushing them all from the root records eleven entries, one past the
      // limit of ten. The tests use P(0) as the levels, P(1) as the garage and P(2) as the store.
      for (std::string name : {"LevelsPanel", "GaragePanel", "StorePanel", "SettingsPanel", "PrivacyPanel",
                               "MoreGamesPanel", "P7", "P8", "P9", "P10", "P11"}) {
        panels.push_back(GameObject::Create(name, root));
        panels.back()->SetActive(false);
      }
    });
    stack->DefaultPanelAndReset(rootPanel);
  }

  GameObject* P(int i) { return panels[i]; }
  bool Raised() const { return corner->StoreButton->GetComponent<ui::RectTransform>()->anchoredPosition.y > 100.f; }
  bool QuitPicture() const { return menu->QuitImage->activeSelf() && !menu->BackImage->activeSelf(); }
  // The one panel of all on show, or "" when none or several are.
  std::string Shown() {
    std::string shown;
    int n = 0;
    // The comma expression notes the name and yields 1, so n counts the active panels while shown
    // keeps the last one's name.
    for (GameObject* p : panels) n += p->activeSelf() ? (shown = p->name, 1) : 0;
    if (rootPanel->activeSelf()) shown = rootPanel->name, ++n;
    return n == 1 ? shown : "";
  }

  testkit::World world;
  BackStack* stack = nullptr;
  MenuStandIn* menu = nullptr;
  BottomLeftPanel* corner = nullptr;
  GameObject* rootPanel = nullptr;
  std::vector<GameObject*> panels;
};

TEST_F(BackStackTest, PopsWalkBackInReverseToTheRootAndThenAskToQuit) {
  stack->Push(P(0));
  EXPECT_FALSE(QuitPicture());
  stack->Push(P(1));
  EXPECT_TRUE(Raised()) << "the garage raises the corner buttons";
  EXPECT_EQ(Shown(), "GaragePanel");

  // The list held the root and P(0), with P(1) on show. Pop takes P(0) off the end and shows it,
  // leaving only the root recorded.
  EXPECT_EQ(stack->Pop(), P(0));
  EXPECT_EQ(Shown(), "LevelsPanel");
  EXPECT_FALSE(Raised());
  ASSERT_EQ(stack->BackObjectsStack.size(), 1u);
  EXPECT_EQ(stack->BackObjectsStack[0].get(), rootPanel);

  stack->Push(P(1));
  stack->Push(P(2));
  EXPECT_EQ(stack->Pop(), P(1));
  EXPECT_TRUE(Raised()) << "landing on the garage raises them";

  EXPECT_EQ(stack->Pop(), P(0));
  // Raised by hand, as landing on the levels panel lowers the buttons. Otherwise the check after
  // the next pop could not tell that reaching the root leaves them alone.
  corner->MoveUpBottomLeftPanel(true);
  EXPECT_EQ(stack->Pop(), rootPanel);
  EXPECT_TRUE(QuitPicture());
  EXPECT_TRUE(Raised()) << "back on the root the corner buttons are left where they are";
  EXPECT_TRUE(stack->BackObjectsStack.empty());
  EXPECT_FALSE(menu->QuitPanel->activeSelf());

  // With nothing recorded and the root on show, Pop returns the root again, asks to quit and this
  // time lowers the corner buttons.
  EXPECT_EQ(stack->Pop(), rootPanel);
  EXPECT_EQ(Shown(), "Panel") << "the root stays on show";
  EXPECT_TRUE(menu->QuitPanel->activeSelf());
  EXPECT_FALSE(Raised());
  EXPECT_EQ(stack->CurrentPanel(), rootPanel);
}

TEST_F(BackStackTest, PushingTheCurrentPanelShowsItAndRecordsNothing) {
  stack->Push(P(0));
  // Hidden by hand, so Shown() can give LevelsPanel again only if the second push activates it.
  P(0)->SetActive(false);
  menu->QuitImage->SetActive(true);
  stack->Push(P(0));
  EXPECT_EQ(Shown(), "LevelsPanel");
  EXPECT_FALSE(QuitPicture());
  EXPECT_EQ(stack->BackObjectsStack.size(), 1u);
}

TEST_F(BackStackTest, TheOldestIsForgottenPastTheLimit) {
  // Each push records the panel being left: the root, then P(0) to P(9). That is eleven entries,
  // so the root is dropped and P(10) ends up on show without being recorded.
  for (int i = 0; i < 11; ++i) stack->Push(P(i));
  ASSERT_EQ(stack->BackObjectsStack.size(), 10u);
  EXPECT_EQ(stack->BackObjectsStack.front().get(), P(0)) << "the root went first";
  for (int i = 9; i >= 0; --i) EXPECT_EQ(stack->Pop(), P(i));
  EXPECT_FALSE(menu->QuitPanel->activeSelf());
  // P(0) is on show and the list is empty, the root having been dropped. Pop falls back to the
  // default panel and asks to quit in the same step.
  EXPECT_EQ(stack->Pop(), rootPanel);
  EXPECT_EQ(Shown(), "Panel");
  EXPECT_TRUE(menu->QuitPanel->activeSelf());
}

TEST_F(BackStackTest, MissingObjectsAreReportedStepByStepAndPopCarriesOn) {
  // The event list may already hold entries, so only those added from here on are compared.
  const size_t before = AnalyticsService::Events().size();
  auto eventsSince = [&] {
    std::vector<std::string> names;
    // The first 20 characters are exactly the length of "1ST Try Catch in pop", which cuts off the
    // call stack that follows.
    for (size_t i = before; i < AnalyticsService::Events().size(); ++i)
      names.push_back(AnalyticsService::Events()[i].substr(0, 20));
    return names;
  };

  // No quit confirmation: the first step fails, the second has nothing to take, the third
  // still sets the quit picture for the root.
  Destroy(menu->QuitPanel.get());
  // A frame passes so that the destruction has taken effect before Pop reaches for the object.
  world.Frames(1);
  // With the back picture on, QuitPicture() is false until Pop's last step switches the pictures.
  menu->BackImage->SetActive(true);
  EXPECT_EQ(stack->Pop(), rootPanel);
  EXPECT_EQ(Shown(), "Panel");
  EXPECT_TRUE(QuitPicture());
  EXPECT_EQ(eventsSince(), std::vector<std::string>{"1ST Try Catch in pop"});
  EXPECT_NE(AnalyticsService::Events().back().find("\n  at "), std::string::npos) << "the call stack follows";

  // A recorded panel gone missing is still taken off the list, so back isn't stuck on it, and
  // the garage stays on show meanwhile.
  stack->Push(P(0));
  // The list is now the root and P(0), with P(1) on show, so the next pop lands on the panel about
  // to be destroyed.
  stack->Push(P(1));
  Destroy(P(0));
  world.Frames(1);
  stack->Pop();
  EXPECT_TRUE(P(1)->activeSelf());
  // Only the root is left, so the missing entry was removed although it could not be shown.
  EXPECT_EQ(stack->BackObjectsStack.size(), 1u);
  EXPECT_EQ(stack->Pop(), rootPanel);
  EXPECT_TRUE(rootPanel->activeSelf());
  EXPECT_TRUE(QuitPicture());
  // The list runs on from the start of the test: the first entry is from the missing quit panel,
  // the next two from the pop onto the destroyed panel, the last from the pop to the root.
  const std::vector<std::string> expected{"1ST Try Catch in pop", "2nd Try Catch in pop", "3rd Try Catch in pop",
                                          "2nd Try Catch in pop"};
  EXPECT_EQ(eventsSince(), expected);
}

}  // namespace
}  // namespace sc
