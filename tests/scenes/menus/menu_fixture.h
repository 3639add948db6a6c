#pragma once
// The game's start-up on a fresh engine and save dir, with the real menu scene (2) and a
// stand-in mission scene (3). The player has accepted the privacy consent unless `consented`
// is cleared before SetUp. SetUp runs until the menu is up. Restart() ends the run and starts
// again on the same save, as a player quitting and coming back.
#include "audio/sound_manager.h"
#include "flow/back_stack.h"
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "menus/main_menu.h"
#include "platform/automation/script.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/event_system.h"
#include "platform/ui/widgets.h"
#include "scenes/flow_scenes.h"
#include "scenes/main_menu_scene.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "testkit/game_systems.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sc {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  void TearDown() override { world.reset(); }

  // `beforeStart` may write the save before anything of the game reads it.
  void Start(const std::function<void()>& beforeStart = {}) {
    world.emplace();
    Device::SetOpener("true");  // addresses are handed over, never opened
    PreferenceStore::Open(dir.path());
    Log::ClearHistory();
    RegisterCatalogueKinds();
    if (consented) PreferenceStore::SetInt("privacyPolicy", 1);
    if (beforeStart) beforeStart();
    events = testkit::AddGameSystems(world->engine(), dir.path());
    SceneLoader::Register(0, {"Loading", BuildLoadingScene});
    SceneLoader::Register(1, {"Persistent", BuildPersistentScene});
    SceneLoader::Register(2, {"MainMenu", BuildMainMenuScene});
    SceneLoader::Register(3, {"StandIn", [](SceneBuild&) { GameObject::Create("StandIn"); }});
    SceneLoader::Register(4, {"InformationPanel", BuildInformationScene});
    ASSERT_TRUE(SceneLoader::LoadSceneNow(0));
    ASSERT_TRUE(world->Until([] { return MainMenu::Instance && !Switching(); }, 2000));
  }

  // freshSave: as a new install, instead of the same player coming back.
  void Restart(bool freshSave = false, const std::function<void()>& beforeStart = {}) {
    world.reset();  // closes the save
    if (freshSave) std::filesystem::remove_all(dir.path());
    Start(beforeStart);
  }

  static bool Switching() { return LoadingManager::Instance->switching() || SceneLoader::GetSceneByBuildIndex(0); }

  // As a script names it: any object by name, then a path below it.
  static GameObject* Obj(const std::string& path) { return ScriptRunner::FindObject(path); }
  void Tap(const std::string& path) {
    GameObject* g = Obj(path);
    ASSERT_TRUE(g) << path;
    std::string why;
    ASSERT_TRUE(events->TapObject(g, &why)) << path << ": " << why;
    world->Frames(1);
  }

  bool consented = true;  // false: a player who has never answered the privacy consent
  testkit::TempDir dir;  // before the world, which uses it until it ends
  std::optional<testkit::World> world;
  ui::EventSystem* events = nullptr;
};

}  // namespace sc
