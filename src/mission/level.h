#pragma once
// The level of the loaded level scene: its reward, time limit, start and finish, and the
// respawn point that checkpoints move forward.
#include "platform/core/object.h"

#include <glm/glm.hpp>

#include <vector>

namespace sc {

class Level : public Component {
 public:
  static inline Ref<Level> Instance;

  int LevelReward = 1500;
  int LevelTime = 0;
  GameObject* SpawnPoint = nullptr;
  GameObject* FinishPoint = nullptr;
  GameObject* CurrentSpawnPoint = nullptr;
  bool headlights = false;  // a night level: the player's car drives with its lamps lit
  // The course for the autopilot (development and tests): waypoints with target speeds (km/h).
  std::vector<glm::vec3> autopilotPath;
  std::vector<float> autopilotSpeeds;

  void Awake() override { Instance = this; }
  void Start() override;
  void InitTrippleReward();
  // The level as it began: the respawn point back at the spawn, every checkpoint gate shown
  // again, and its props (crates, moving solids, cut-scenes) back at their start.
  void Restart();
  // A cut-scene under way ends now, leaving the time scale to the caller.
  void EndCutScenes();

 private:
  void SpawnReplayCar();
};

}  // namespace sc
