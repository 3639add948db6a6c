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
  roomyRuns_ = median < budget_ * kRoomy ? roomyRuns_ + 1 : 0;
  float step = std::round(scale_ * kGrid);
  if (median > budget_ * kSlow) {
    // Down onto the grid, at least a step: the part of a frame that is not pixels doesn't
    // shrink with them, so the estimate falls short rather than beyond.
    float fits = scale_ * static_cast<float>(std::sqrt(budget_ / median));
    step = std::min(step - 1.f, std::floor(fits * kGrid + 1e-3f));
  } else if (roomyRuns_ >= kRoomyRuns) {
    step += 1.f;
    roomyRuns_ = 0;
  }
  scale_ = std::clamp(step / kGrid, least_, 1.f);
  return scale_;
}

}  // namespace sc
