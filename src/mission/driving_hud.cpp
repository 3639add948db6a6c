/*
 * Rebuilds the driving readouts from the mission and the level's gates on each update. Between
 * updates it keeps only the clock's last value and when that changed, which give the pulse its
 * phase. Without a mission it leaves the texts as they are.
 */
#include "mission/driving_hud.h"

#include "mission/gameplay.h"
#include "mission/level.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/theme.h"
#include "platform/vehicle/vehicle_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sc {

void DrivingHud::Update() {
  Gameplay* gp = Gameplay::Instance.get();
  if (!gp) return;
  if (gp->playerCar) speedText->SetText(fmt::format("{:.0f} km/h", std::fabs(gp->playerCar->speedKmh())));
  // A passed gate hides: the hidden ones are the checkpoints behind the car.
  int total = 0, passed = 0;
  // Without a level or its Volumes object the total stays 0, which hides the checkpoint label
  // below.
  GameObject* volumes = Level::Instance ? Level::Instance->gameObject()->scene()->Find("Volumes") : nullptr;
  for (const auto& v : volumes ? volumes->children() : decltype(volumes->children()){}) {
    if (v->tag != "checkpoint") continue;
    ++total;
    passed += !v->activeSelf();
  }
  checkpointText->gameObject()->SetActive(total > 0);
  checkpointText->SetText(fmt::format("CHECKPOINT {}/{}", passed, total));
  // RespawnPlayer can take the count to -1, hence the floor at 0.
  livesText->SetText(fmt::format("LIVES {}", std::max(gp->RemainingLives(), 0)));

  bool urgent = gp->currentTime <= kUrgentSeconds && !gp->missionCompleted;
  levelTimerText->color = urgent ? ui::theme::Danger : ui::theme::Text;
  if (gp->currentTime != shownTime_) {
    shownTime_ = gp->currentTime;
    tickAt_ = Time::time();
  }
  // One beat a second, strongest as the label ticks.
  float since = static_cast<float>(std::fmod(Time::time() - tickAt_, 1.0));
  // Cubic fall-off: 1.18 at the tick, about 1.02 half a second later, and back to 1 by the next.
  float beat = urgent ? 1.f + 0.18f * std::pow(1.f - since, 3.f) : 1.f;
  levelTimerText->gameObject()->localScale = {beat, beat, 1.f};
}

}  // namespace sc
