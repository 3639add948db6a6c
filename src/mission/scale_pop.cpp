/*
 * Drives a one-shot scale tween from t_: Play rewinds it, Update advances it until 1.
 */
#include "mission/scale_pop.h"

#include "platform/core/time.h"

#include <algorithm>

namespace sc {

void ScalePop::Play() {
  t_ = 0.f;
  gameObject()->localScale = {from, from, 1.f};
}

void ScalePop::Update() {
  if (t_ >= 1.f) return;
  t_ = std::min(1.f, t_ + Time::deltaTime() / seconds);
  // At t_ = 0.5 eased is 0.875, which makes the default scale 1.05.
  float eased = 1.f - (1.f - t_) * (1.f - t_) * (1.f - t_);  // cubic ease-out
  float s = from + (1.f - from) * eased;
  gameObject()->localScale = {s, s, 1.f};
}

}  // namespace sc
