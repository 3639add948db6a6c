#include "mission/mission_autopilot.h"

#include "mission/gameplay.h"
#include "mission/level.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"

namespace sc {

MissionAutopilot::Run& MissionAutopilot::run() { return Engine::Current().Service<Run>(); }

void MissionAutopilot::Update() {
  if (pilot_) {
    pilot_->boost = Input::Held(inputs::Boost) ? 1.f : 0.f;
    pilot_->handbrake = Input::Held(inputs::Handbrake);
  }
  if (engaged_ || !Gameplay::Instance || !Level::Instance || !Gameplay::Instance->playerCar) return;
  if (Gameplay::Instance->replay) return;  // the replay car drives itself
  if (!Gameplay::Instance->MainPanel->activeSelf()) return;  // still counting down
  BuildScope scope;  // it starts driving when it wakes, so the path goes in first
  engaged_ = true;
  GameObject& car = *Gameplay::Instance->playerCar->gameObject();
  if (const AddDriver& add = run().driver) {
    add(car, *Level::Instance);
    return;
  }
  auto* pilot = car.AddComponent<Autopilot>();
  pilot->path = Level::Instance->autopilotPath;
  pilot->speeds = Level::Instance->autopilotSpeeds;
  pilot_ = pilot;
}

}  // namespace sc
