#pragma once
// The ghost of a level's best run in the mission: recorded while the player drives, and replayed
// by a translucent car with no physics, in step with the mission's driving clock
// (Gameplay::drivingTime).
#include "platform/core/object.h"
#include "state/ghost_run.h"

#include <array>
#include <string>

namespace sc {

class VehicleController;

// Samples a car while it drives: once each interval of the driving clock.
class GhostRecorder {
 public:
  void Begin(std::string car);
  // The car as the last physics step left it, which is the car at driving time t.
  void Sample(const VehicleController& car, float t);
  const GhostRun& run() const { return run_; }

 private:
  GhostRun run_;
};

// Puts its run's pose at the driving clock on a body and its wheels each frame: the
// translucent ghost beside the player, or the replay car.
class GhostCar : public Component {
 public:
  GhostRun run;
  GameObject* body = nullptr;
  std::array<GameObject*, 4> wheels{};
  // The ghost beside the player's car: its drawn car, off while closer than kInsideTheCar to
  // the player's car, inside its body. The replay car has none.
  GameObject* model = nullptr;
  static constexpr float kInsideTheCar = 0.5f;

  void Update() override;
  void Apply(float t);
};

// Draws every mesh under `root` as the ghost: tinted, translucent and casting no shadow.
void MakeTranslucent(GameObject* root);

// The translucent car "Ghost" replaying `run`, nullptr (logged) when its car can't be built.
GameObject* SpawnGhost(GhostRun run);

}  // namespace sc
