#include "mission/level.h"

#include "ads/ads_manager.h"
#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "mission/ghost.h"
#include "mission/level_props.h"
#include "mission/mission_car.h"
#include "platform/core/scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/catalogue.h"
#include "state/number_format.h"

#include <fmt/format.h>

namespace sc {

void Level::Start() {
  CurrentSpawnPoint = SpawnPoint;
  if (Gameplay::Instance->replay) {
    SpawnReplayCar();
    InitTrippleReward();
    return;
  }
  // Registered as the player's car, not yet under control, engine off.
  auto cars = S_AllCars::Instance();
  GameObject* car = cars ? VehiclePackage::SpawnCar(cars->CurrentCarTemplate(), SpawnPoint->position(),
                                                    SpawnPoint->rotation(), {.registerAsPlayer = true})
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
  controller->canBoost = true;
  if (headlights) AddHeadlights(controller->model());
  Gameplay::Instance->playerCar = controller;
  controller->Freeze();
  SceneLoader::MoveGameObjectToScene(car, LoadingManager::Instance->GetCurrentLevelScene());
  InitTrippleReward();
  // The level's own time until the clock first ticks, one second into the drive.
  Gameplay::Instance->levelTimerText->SetText(MinutesSeconds(static_cast<float>(LevelTime)));
  if (GhostsShown()) {
    int n = 0;
    std::filesystem::path file = S_AllLevels::Instance()->CurrentGhostFile(n);
    if (auto run = ghost_file::Load(file, n))
      if (GameObject* ghost = SpawnGhost(std::move(*run)))
        SceneLoader::MoveGameObjectToScene(ghost, LoadingManager::Instance->GetCurrentLevelScene());
  }
}

// The car of the best run, as the registered car for the cameras to film, but moved only by
// its run: frozen, never interpolated and with nothing to collide with or trigger.
void Level::SpawnReplayCar() {
  int n = 0;
  std::filesystem::path file = S_AllLevels::Instance()->CurrentGhostFile(n);
  auto run = ghost_file::Load(file, n);
  if (!run) return;  // StartLevel finds no car and turns back to the menu
  const GhostPose& start = run->samples.front().body;
  GameObject* car = VehiclePackage::SpawnCar(run->car, start.position, start.rotation, {.registerAsPlayer = true});
  if (!car) return;
  auto* controller = car->GetComponent<VehicleController>();
  controller->body().interpolate = false;
  controller->model()->localPosition = glm::vec3(0.f);
  controller->model()->localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
  car->Find("Colliders")->SetActive(false);
  MakeTranslucent(controller->model());
  if (headlights) AddHeadlights(controller->model());
  auto* replay = car->AddComponent<GhostCar>();
  replay->body = car;
  for (size_t w = 0; w < 4; ++w) replay->wheels[w] = controller->wheelObjects()[w];
  replay->run = std::move(*run);
  Gameplay::Instance->playerCar = controller;
  controller->Freeze();
  SceneLoader::MoveGameObjectToScene(car, LoadingManager::Instance->GetCurrentLevelScene());
}

void Level::Restart() {
  CurrentSpawnPoint = SpawnPoint;
  Scene* scene = gameObject()->scene();
  if (GameObject* volumes = scene->Find("Volumes"))
    for (const auto& v : volumes->children())
      if (v->tag == "checkpoint") v->SetActive(true);
  EndCutScenes();
  GameObject* props = scene->Find("Props");
  if (!props) return;
  std::vector<PropAnimator*> moving;
  props->GetComponentsInChildren(moving, true);
  for (PropAnimator* p : moving) p->Restart();
  std::vector<PropStart*> loose;
  props->GetComponentsInChildren(loose, true);
  for (PropStart* p : loose) p->Restart();
}

void Level::EndCutScenes() {
  GameObject* props = gameObject()->scene()->Find("Props");
  if (!props) return;
  std::vector<CutScene*> cutScenes;
  props->GetComponentsInChildren(cutScenes, true);
  for (CutScene* c : cutScenes) c->Restart();
}

void Level::InitTrippleReward() {
  // The video adds a fixed amount whatever the level pays: the button says that, not the
  // triple. Once it has paid, the boosted amount shows above and the offer's place says so.
  Gameplay::Instance->TrippledRewardText->SetText("Video bonus paid");
  Gameplay::Instance->TrippleRewardAdButtonText->SetText(fmt::format("+{} cash", FormatN0(AdsManager::kRewardedCash)));
}

}  // namespace sc
