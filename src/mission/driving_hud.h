#pragma once
// The driving panel's readouts: the car's speed, the checkpoints passed out of the level's,
// the lives left, and the time limit turning urgent (danger red, pulsing) in its last
// 10 seconds. Reads the mission each frame; owns nothing but its texts' looks.
#include "platform/core/object.h"

namespace sc {
namespace ui {
class Text;
}  // namespace ui

class DrivingHud : public Component {
 public:
  static constexpr float kUrgentSeconds = 10.f;
  ui::Text* speedText = nullptr;
  ui::Text* checkpointText = nullptr;
  ui::Text* livesText = nullptr;
  ui::Text* levelTimerText = nullptr;

  void OnEnable() override { Update(); }  // right as the panel shows, not a frame late
  void Update() override;

 private:
  float shownTime_ = -1.f;  // the clock's value when it last ticked...
  double tickAt_ = 0.0;     // ...and the game time it ticked at: the pulse beats with the label
};

}  // namespace sc
