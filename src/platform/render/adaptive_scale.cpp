#include "platform/render/adaptive_scale.h"

#include <algorithm>
#include <cmath>

namespace sc {

AdaptiveScale::AdaptiveScale(float least, float start, double budgetSeconds)
    : least_(least), scale_(std::clamp(start, least, 1.f)), budget_(budgetSeconds) {}

float AdaptiveScale::Frame(double workSeconds) {
  work_[count_++] = workSeconds;
  if (count_ < kFrames) return scale_;
  count_ = 0;
  std::nth_element(work_.begin(), work_.begin() + kFrames / 2, work_.end());
  double median = work_[kFrames / 2];
  float step = std::round(scale_ * kGrid);
  // The largest step whose frames would take `budget` at most, foreseen from `work` at this one.
  auto fitting = [&](double work, double budget) {
    return std::floor(scale_ * static_cast<float>(std::sqrt(budget / work)) * kGrid + 1e-3f);
  };
  if (median > budget_ * kSlow) {
    // Down onto the grid, at least a step.
    step = std::min(step - 1.f, fitting(median, budget_));
    roomyRuns_ = 0;
  } else if (step < kGrid && fitting(median, budget_ * kAim) > step) {
    roomiest_ = roomyRuns_ == 0 ? median : std::max(roomiest_, median);
    if (++roomyRuns_ >= kRoomyRuns) {
      step = fitting(roomiest_, budget_ * kAim);
      roomyRuns_ = 0;
    }
  } else {
    roomyRuns_ = 0;
  }
  scale_ = std::clamp(step / kGrid, least_, 1.f);
  return scale_;
}

}  // namespace sc
