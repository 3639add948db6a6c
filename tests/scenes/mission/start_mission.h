#pragma once
// Starts mission `level` of the level files in `levels` the way the game does from the menu,
// and waits for its driving panel. The caller has opened the preference store and added any
// systems it needs.
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"

#include <filesystem>

namespace sc::testkit {

// The mission's Gameplay, or nullptr when the scene did not load or the panel never showed.
inline Gameplay* StartMission(World& world, const std::filesystem::path& levels, int level) {
  ui::Canvas::SetWindowSize({1280, 720});
  PhysicsSystem::Get();
  LoadingDetails::run().firstTime = true;
  int first = RegisterScenes(levels);
  S_AllLevels::Instance()->PP_CurrentLevelNumber(level);
  GameManager::run().startWithMission = true;
  if (!SceneLoader::LoadSceneNow(first)) return nullptr;
  if (!world.Until([] { return Gameplay::Instance && Gameplay::Instance->MainPanel->activeSelf(); }, 2000))
    return nullptr;
  return Gameplay::Instance.get();
}

}  // namespace sc::testkit
