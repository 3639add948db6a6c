#include "mission/mission_autopilot.h"

#include "mission/gameplay.h"
#include "mission/level.h"
#include "platform/core/engine.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"

namespace sc {

void MissionAutopilot::Update() {
  if (engaged_ || !Gameplay::Instance || !Level::Instance || !Gameplay::Instance->playerCar) return;
  if (!Gameplay::Instance->MainPanel->activeSelf()) return;  // still counting down
  BuildScope scope;  // it starts driving when it wakes, so the path goes in first
  auto* pilot = Gameplay::Instance->playerCar->gameObject()->AddComponent<Autopilot>();
  pilot->path = Level::Instance->autopilotPath;
  pilot->speeds = Level::Instance->autopilotSpeeds;
  engaged_ = true;
}

}  // namespace sc
