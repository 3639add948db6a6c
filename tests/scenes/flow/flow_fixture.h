#pragma once
// The game's own loading screen (0), persistent managers (1), menu (2) and pop-up (4) on a fresh
// engine and save dir, with stand-ins for the mission (3) and five levels (5..9). Any scene can
// be made slow: extra empty build steps spread its load over frames (8 steps a frame headless).
// SetUp runs the start-up until the menu is up.
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "menus/main_menu.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "scenes/flow_scenes.h"
#include "scenes/main_menu_scene.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "testkit/game_systems.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace sc {

// Counts the menu starts: sits on the menu's Panel, which InitMainMenu shows, and hides it
// again each frame so that every later start shows up as another OnEnable.
class MenuStartProbe : public Component {
 public:
  std::function<void()> onShown;
  void OnEnable() override { onShown(); }
  void LateUpdate() override { gameObject()->SetActive(false); }
};

class FlowTest : public ::testing::Test {
 protected:
  struct MenuStart {
    long frame;
    bool everyOperationDone;
    int activeScene;
  };

  void SetUp() override {
    PreferenceStore::Open(dir.path());
    PreferenceStore::SetInt("privacyPolicy", 1);  // the menu comes up, not the first-run consent
    Log::ClearHistory();
    RegisterCatalogueKinds();
    ui::Canvas::SetWindowSize({1280, 720});
    events = testkit::AddGameSystems(world.engine(), dir.path());

    SceneLoader::Register(0, {"Loading", Slow(BuildLoadingScene, 0)});
    SceneLoader::Register(1, {"Persistent", Slow(BuildPersistentScene, 1)});
    SceneLoader::Register(2, {"MainMenu", Slow([this](SceneBuild& b) {
                                BuildMainMenuScene(b);
                                auto* probe = b.scene.Find("MenuCanvas/Panel")->AddComponent<MenuStartProbe>();
                                probe->onShown = [this] { menuStarts.push_back(Now()); };
                              }, 2)});
    for (int index : {3, 5, 6, 7, 8, 9})
      SceneLoader::Register(index, {"StandIn" + std::to_string(index), Slow([index](SceneBuild&) {
                                      GameObject::Create("StandIn" + std::to_string(index));
                                    }, index)});
    SceneLoader::Register(4, {"InformationPanel", Slow(BuildInformationScene, 4)});

    ASSERT_TRUE(SceneLoader::LoadSceneNow(0));
    ASSERT_TRUE(world.Until([] { return MainMenu::Instance && LoadingManager::Instance && !Switching(); }, 100));
  }

  void TearDown() override { PreferenceStore::Close(); }

  static bool Switching() { return LoadingManager::Instance->switching() || SceneLoader::GetSceneByBuildIndex(0); }
  // Steps until the switch and its loading screen are over; false when that took too long.
  bool FinishSwitch(int maxFrames = 20000) { return world.Until([] { return !Switching(); }, maxFrames); }
  static bool Loaded(int index) {
    Scene* s = SceneLoader::GetSceneByBuildIndex(index);
    return s && s->isLoaded();
  }
  static int ActiveScene() { return GameManager::ActiveSceneIndex(); }

  MenuStart Now() const {
    bool done = true;
    for (const auto& op : LoadingManager::Instance->sceneLoading) done &= op->isDone();
    return {Time::frameCount(), done, ActiveScene()};
  }

  std::function<void(SceneBuild&)> Slow(std::function<void(SceneBuild&)> build, int index) {
    return [this, build, index](SceneBuild& b) {
      build(b);
      for (int i = 0; i < extraSteps[index]; ++i) b.Step([] {});
    };
  }

  testkit::TempDir dir;  // before the world, which uses it until it ends
  testkit::World world;
  ui::EventSystem* events = nullptr;
  std::map<int, int> extraSteps;
  std::vector<MenuStart> menuStarts;
};

}  // namespace sc
