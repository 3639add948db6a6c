// The scene flow on its own, with stand-ins for the folders above it: the percentage, and the
// events and hand-overs through which a switch reaches the sound, the ads, the menu and the
// mission, in order.
#include "flow/bottom_left_panel.h"
#include "flow/game_events.h"
#include "flow/game_manager.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sc {
namespace {

TEST(PercentText, NearestWholeNumberHalvesToEven) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{62.5f, "62 %"}, {63.5f, "64 %"}, {0.f, "0 %"},     {0.5f, "0 %"},     {12.5f, "12 %"},
               {48.75f, "49 %"}, {99.4f, "99 %"}, {99.5f, "100 %"}, {100.f, "100 %"}, {37.2f, "37 %"}};
  for (const auto& c : cases) EXPECT_EQ(LoadingManager::PercentText(c.value), c.text) << c.value;
}

using Heard = std::vector<std::string>;

// The main menu as the flow knows it: what it registers while it lives.
struct MenuStandIn : Component {
  Heard* heard = nullptr;
  Registration hooks;
  void Awake() override {
    hooks = GameManager::RegisterMainMenu({
        .InitMainMenu = [this] { heard->push_back("menu starts"); },
        .OpenSettings = [this] { heard->push_back("settings open"); },
        .OpenPrivacyPolicy = [this] { heard->push_back("privacy opens"); },
    });
  }
};

// A mission and its car store, likewise.
struct MissionStandIn : Component {
  Heard* heard = nullptr;
  Registration start, store;
  void Awake() override {
    start = GameManager::RegisterMission([this] { heard->push_back("mission starts"); });
    store = GameManager::RegisterStore([this] { heard->push_back("mission store opens"); });
  }
};

// The persistent managers, as the game has them.
void BuildManagers() {
  GameObject* root = GameObject::Create("Managers");
  auto* game = root->AddComponent<GameManager>();
  root->AddComponent<LoadingManager>();
  root->AddComponent<InformationPanel>();
  game->TopRightPanel = GameObject::Create("TopRightPanel", root);
  game->cashButtonText = GameObject::Create("cashButtonText", root)->AddComponent<ui::Text>();
  auto* corner = root->AddComponent<BottomLeftPanel>();
  corner->StoreButton = GameObject::Create("StoreButton", root);
  corner->MoreGamesButton = GameObject::Create("MoreGamesButton", root);
  for (GameObject* button : {corner->StoreButton, corner->MoreGamesButton}) button->AddComponent<ui::RectTransform>();
  corner->AnimatedObject = GameObject::Create("AnimatedObject", root);
}

// The loading screen (0), the persistent managers (1), a menu (2), a mission (3), the pop-up (4)
// and three levels, the start-up run until the menu is up; `heard` takes down, in turn, what
// the flow tells the sound and the ads (as their managers subscribe) and the hand-overs.
class FlowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferenceStore::Open(dir.path());
    RegisterCatalogueKinds();
    SceneLoader::Register(0, {"Loading", [](SceneBuild&) { GameObject::Create("Loading")->AddComponent<LoadingDetails>(); }});
    SceneLoader::Register(1, {"Persistent", [](SceneBuild&) { BuildManagers(); }});
    SceneLoader::Register(2, {"Menu", [this](SceneBuild&) { GameObject::Create("Menu")->AddComponent<MenuStandIn>()->heard = &heard; }});
    SceneLoader::Register(3, {"Mission", [this](SceneBuild&) {
                                GameObject::Create("Mission")->AddComponent<MissionStandIn>()->heard = &heard;
                              }});
    SceneLoader::Register(4, {"Popup", [](SceneBuild&) { GameObject::Create("Popup"); }});
    for (int level = 5; level < 8; ++level) SceneLoader::Register(level, {"Level", [](SceneBuild&) {}});
    auto note = [this](std::string what) { return [this, what] { heard.push_back(what); }; };
    listening.push_back(GameEvents::SwitchStarted.Subscribe(note("switch starts")));
    listening.push_back(GameEvents::InterstitialAsked.Subscribe(note("interstitial")));
    listening.push_back(GameEvents::RectBannerAsked.Subscribe(note("rectangle")));
    listening.push_back(GameEvents::LoadingScreenHidden.Subscribe(note("loading screen goes")));
    listening.push_back(GameEvents::MainMenuStarted.Subscribe(note("menu music")));
    listening.push_back(GameEvents::MissionStarting.Subscribe(note("banner")));
    ASSERT_TRUE(SceneLoader::LoadSceneNow(0));
    ASSERT_TRUE(Finish());
  }
  void TearDown() override { PreferenceStore::Close(); }

  bool Finish() {
    return world.Until([] {
      return LoadingManager::Instance && !LoadingManager::Instance->switching() && !SceneLoader::GetSceneByBuildIndex(0);
    });
  }
  static int ActiveScene() { return GameManager::ActiveSceneIndex(); }

  testkit::TempDir dir;
  testkit::World world;
  Heard heard;
  std::vector<Registration> listening;
};

TEST_F(FlowEventsTest, StartUpHandsOverToTheMenuAndShowsTheStoredCash) {
  EXPECT_EQ(heard, (Heard{"switch starts", "loading screen goes", "menu starts", "menu music"}));
  EXPECT_TRUE(GameManager::MainMenuLoaded());
  EXPECT_FALSE(GameManager::MissionLoaded());
  EXPECT_EQ(GameManager::Instance->cashButtonText->text(), "1,000");
  AddCash(500);  // wherever a write comes from, the label follows
  EXPECT_EQ(GameManager::Instance->cashButtonText->text(), "1,500");
}

// The ads a switch asks for come once its loading screen is up; a request made during a switch
// is heard only once it begins, after the first one has handed over.
TEST_F(FlowEventsTest, EachSwitchTellsTheSoundAndTheAdsInTurnThenHandsOver) {
  struct Case {
    bool withDelay, showRectAd, showInterstitial;
    Heard toMission;
  } cases[] = {
      {true, true, true, {"switch starts", "interstitial", "rectangle", "loading screen goes", "banner", "mission starts"}},
      {false, true, false, {"switch starts", "rectangle", "loading screen goes", "banner", "mission starts"}},
      {false, false, false, {"switch starts", "loading screen goes", "banner", "mission starts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toMission.size());
    heard.clear();
    LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, c.withDelay, c.showRectAd, c.showInterstitial);
    EXPECT_EQ(heard, (Heard{"switch starts"}));
    world.Frames(2);
    LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
    Heard expected = c.toMission;
    for (const char* then : {"switch starts", "loading screen goes", "menu starts", "menu music"}) expected.push_back(then);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(ActiveScene(), 2);
  }
}

// A mission's start hides the corner panels first; with a menu loaded too, the menu's start wins;
// with neither, nothing happens.
TEST_F(FlowEventsTest, TheMenuWinsTheHandOverAndAMissionsStartHidesTheCorners) {
  BottomLeftPanel* corner = BottomLeftPanel::Instance.get();
  GameObject* mission = GameObject::Create("Mission");
  mission->AddComponent<MissionStandIn>()->heard = &heard;
  world.Frames(1);
  heard.clear();
  GameManager::Instance->AfterLoading();
  EXPECT_EQ(heard, (Heard{"menu starts", "menu music"}));

  Destroy(SceneLoader::GetSceneByBuildIndex(2)->Find("Menu"));
  world.Frames(1);
  EXPECT_FALSE(GameManager::MainMenuLoaded());
  GameManager::Instance->ShowTopRightPanel(true);
  corner->StoreButton->SetActive(true);
  corner->MoveUpBottomLeftPanel(true);
  heard.clear();
  GameManager::Instance->AfterLoading();
  EXPECT_EQ(heard, (Heard{"banner", "mission starts"}));
  EXPECT_FALSE(GameManager::Instance->TopRightPanel->activeSelf());
  EXPECT_FALSE(corner->StoreButton->activeSelf());
  EXPECT_EQ(corner->StoreButton->GetComponent<ui::RectTransform>()->anchoredPosition.y, 45.f) << "lowered";

  Destroy(mission);
  world.Frames(1);
  heard.clear();
  GameManager::Instance->AfterLoading();
  EXPECT_EQ(heard, Heard{});
}

// Settings and privacy open only in the menu's own scene; the store is whichever is loaded.
TEST_F(FlowEventsTest, TheTopRightButtonsOpenWhatTheLoadedScenesRegistered) {
  heard.clear();
  GameManager* game = GameManager::Instance.get();
  game->SettingsButtonClick();
  game->PrivacyPolicyButtonClick();
  game->CashButtonClick();  // the menu here has no store
  EXPECT_EQ(heard, (Heard{"settings open", "privacy opens"}));

  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, false, false, false);
  ASSERT_TRUE(Finish());
  ASSERT_EQ(ActiveScene(), 3);
  heard.clear();
  game->SettingsButtonClick();
  game->PrivacyPolicyButtonClick();
  game->OpenStore();
  game->CashButtonClick();
  EXPECT_EQ(heard, (Heard{"mission store opens", "mission store opens"}));
}

TEST_F(FlowEventsTest, APurchaseTheCashCantPayOpensThePopup) {
  auto cars = S_AllCars::Instance();
  Cash(cars->CarPrices[1] - 1);
  EXPECT_FALSE(cars->BuyCar(1, true));
  EXPECT_EQ(InformationPanel::Instance->Heading, "");
  EXPECT_EQ(InformationPanel::Instance->Paragraph, "Not Enough Money");
  EXPECT_TRUE(world.Until([] { return SceneLoader::GetSceneByBuildIndex(4) != nullptr; }, 30));
}

// Each run's first loading screen starts its persistent scene, which heads where that run was
// told: a second engine, as the next test is, starts on nothing of the run before.
TEST(FlowRuns, EachRunStartsItsPersistentSceneAndGoesWhereItWasTold) {
  for (bool startWithMission : {true, false}) {
    testkit::TempDir dir;
    testkit::World world;
    PreferenceStore::Open(dir.path());
    RegisterCatalogueKinds();
    SceneLoader::Register(0, {"Loading", [](SceneBuild&) { GameObject::Create("Loading")->AddComponent<LoadingDetails>(); }});
    SceneLoader::Register(1, {"Persistent", [](SceneBuild&) { BuildManagers(); }});
    for (int index : {2, 3, 4}) SceneLoader::Register(index, {"StandIn", [](SceneBuild&) {}});
    for (int level = 5; level < 8; ++level) SceneLoader::Register(level, {"Level", [](SceneBuild&) {}});
    if (startWithMission) GameManager::run().startWithMission = true;
    ASSERT_TRUE(SceneLoader::LoadSceneNow(0));
    EXPECT_TRUE(world.Until([] { return GameManager::Instance && GameManager::ActiveSceneIndex() != 0; }))
        << "the persistent scene started, mission " << startWithMission;
    EXPECT_TRUE(world.Until([] { return !LoadingManager::Instance->switching(); }));
    EXPECT_EQ(GameManager::ActiveSceneIndex(), startWithMission ? 3 : 2);
    PreferenceStore::Close();
  }
}

}  // namespace
}  // namespace sc
