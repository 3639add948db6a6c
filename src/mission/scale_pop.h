#pragma once
// Pops its object: the scale starts at `from` and eases out to 1 over `seconds` of game time,
// each time Play() is called and each time the object is shown.
#include "platform/core/object.h"

namespace sc {

class ScalePop : public Component {
 public:
  float from = 1.4f;
  float seconds = 0.25f;

  void Play();
  void OnEnable() override { Play(); }
  void Update() override;

 private:
  float t_ = 1.f;  // 0..1 through the pop
};

}  // namespace sc
