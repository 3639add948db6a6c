#include "platform/render/adaptive_scale.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

constexpr double kBudget = 1.0 / 60.0;

// Feeds `runs` runs of frames that each take `ms`; the scale after them.
float After(AdaptiveScale& a, int runs, double ms) {
  float scale = a.scale();
  for (int i = 0; i < runs * AdaptiveScale::kFrames; ++i) scale = a.Frame(ms / 1000.0);
  return scale;
}

TEST(AdaptiveScale, StepsDownAtOnceWhenFramesMissTheDisplayRateAndNeverBelowTheLeast) {
  AdaptiveScale a(0.4f, 0.5f, kBudget);
  EXPECT_FLOAT_EQ(a.scale(), 0.5f) << "starts at the most";
  for (int i = 0; i < AdaptiveScale::kFrames - 1; ++i) EXPECT_FLOAT_EQ(a.Frame(0.030), 0.5f) << "only after a run";
  EXPECT_FLOAT_EQ(a.Frame(0.030), 0.45f);
  EXPECT_FLOAT_EQ(After(a, 1, 30), 0.4f);
  EXPECT_FLOAT_EQ(After(a, 3, 30), 0.4f) << "held at the least";
}

TEST(AdaptiveScale, ASlowFrameInARunOfGoodOnesMovesNothing) {
  AdaptiveScale a(0.4f, 0.5f, kBudget);
  for (int run = 0; run < 4; ++run)
    for (int i = 0; i < AdaptiveScale::kFrames; ++i) a.Frame(i % 10 == 0 ? 0.5 : 0.014);  // a load, then 14 ms
  EXPECT_FLOAT_EQ(a.scale(), 0.5f);
}

TEST(AdaptiveScale, StepsUpOnlyAfterRoomyRunsInARowAndNeverPastTheMost) {
  AdaptiveScale a(0.4f, 0.5f, kBudget);
  ASSERT_FLOAT_EQ(After(a, 2, 30), 0.4f);
  EXPECT_FLOAT_EQ(After(a, AdaptiveScale::kRoomyRuns - 1, 8), 0.4f);
  EXPECT_FLOAT_EQ(After(a, 1, 14), 0.4f) << "a run that fits but leaves little room starts the wait again";
  EXPECT_FLOAT_EQ(After(a, AdaptiveScale::kRoomyRuns - 1, 8), 0.4f);
  EXPECT_FLOAT_EQ(After(a, 1, 8), 0.45f);
  EXPECT_FLOAT_EQ(After(a, AdaptiveScale::kRoomyRuns, 8), 0.5f);
  EXPECT_FLOAT_EQ(After(a, 4 * AdaptiveScale::kRoomyRuns, 8), 0.5f) << "never past the start";
  EXPECT_FLOAT_EQ(After(a, 20, 15), 0.5f) << "frames that fit hold it";
}

}  // namespace
}  // namespace sc
