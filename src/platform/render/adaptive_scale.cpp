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
  float next = scale_;
  if (median > budget_ * kSlow) {
    // Down onto the grid, at least a step: the part of a frame that is not pixels doesn't
    // shrink with them, so the estimate falls short rather than beyond.
    float fits = scale_ * static_cast<float>(std::sqrt(budget_ / median));
    next = std::min(scale_ - kStep, std::floor(fits / kStep + 1e-3f) * kStep);
  } else if (roomyRuns_ >= kRoomyRuns) {
    next = scale_ + kStep;
    roomyRuns_ = 0;
  }
  scale_ = std::clamp(std::round(next / kStep) * kStep, least_, 1.f);
  return scale_;
}

}  // namespace sc
