#include "mission/level.h"

namespace sc {

void Level::Start() {
  CurrentSpawnPoint = SpawnPoint;
  // TODO(mission): spawn the selected car at SpawnPoint, frozen, and hand it to Gameplay.
  InitTrippleReward();
}

void Level::InitTrippleReward() {
  // TODO(mission): fill the tripled-reward labels of the gameplay scene.
}

}  // namespace sc
