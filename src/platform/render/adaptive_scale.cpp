#include "platform/render/adaptive_scale.h"

#include <algorithm>
#include <cmath>

namespace sc {

AdaptiveScale::AdaptiveScale(float least, float most, double budgetSeconds)
    : least_(least), most_(std::max(least, most)), scale_(most_), budget_(budgetSeconds) {}

float AdaptiveScale::Frame(double workSeconds) {
  work_[count_++] = workSeconds;
  if (count_ < kFrames) return scale_;
  count_ = 0;
  std::nth_element(work_.begin(), work_.begin() + kFrames / 2, work_.end());
  double median = work_[kFrames / 2];
  roomyRuns_ = median < budget_ * kRoomy ? roomyRuns_ + 1 : 0;
  float next = scale_;
  if (median > budget_ * kSlow) {
    next = scale_ - kStep;
  } else if (roomyRuns_ >= kRoomyRuns) {
    next = scale_ + kStep;
    roomyRuns_ = 0;
  }
  // On the 5 % grid, as the slider sets it.
  scale_ = std::clamp(std::round(next / kStep) * kStep, least_, most_);
  return scale_;
}

}  // namespace sc
