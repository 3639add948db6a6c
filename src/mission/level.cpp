#include "mission/level.h"

#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "mission/mission_car.h"
#include "platform/core/scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/catalogue.h"
#include "state/number_format.h"

namespace sc {

void Level::Start() {
  CurrentSpawnPoint = SpawnPoint;
  // Registered as the player's car, not yet under control, engine off.
  auto cars = S_AllCars::Instance();
  GameObject* car = cars ? VehiclePackage::SpawnCar(cars->CurrentCarTemplate(), SpawnPoint->position(),
                                                    SpawnPoint->rotation(), true, false, false)
                         : nullptr;
  // No car to drive (its file or the car catalogue is damaged, and logged): StartLevel finds no
  // player car and turns the mission back to the menu.
  if (!car) return;
  auto* controller = car->GetComponent<VehicleController>();
  // The game's parts of every car: wheel pieces first, so the crash extension finds them.
  auto* pieces = car->AddComponent<DestructableWheels>();
  for (const auto& p : controller->crashPieces()) {
    pieces->Wheels.push_back(p.piece);
    pieces->wheelTransforms.push_back(p.rest);
    pieces->wheelRigidbodies.push_back(p.piece->GetComponent<Rigidbody>());
  }
  car->AddComponent<CarCrash>();
  car->AddComponent<PlayerCollider>();
  AddBoost(*controller);
  Gameplay::Instance->playerCar = controller;
  controller->Freeze();
  SceneLoader::MoveGameObjectToScene(car, LoadingManager::Instance->GetCurrentLevelScene());
  InitTrippleReward();
  // The level's own time until the clock first ticks, one second into the drive.
  Gameplay::Instance->levelTimerText->SetText(Gameplay::MinutesSeconds(static_cast<float>(LevelTime)));
}

void Level::InitTrippleReward() {
  Gameplay::Instance->TrippledRewardText->SetText(FormatN0(static_cast<long long>(LevelReward) * 3));
  Gameplay::Instance->TrippleRewardAdButtonText->SetText(Gameplay::Instance->TrippledRewardText->text());
}

}  // namespace sc
