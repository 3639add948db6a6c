/*
 * Drives the scale controller with made-up frame times, so no clock or window is needed. Each test
 * builds its own instance from a least scale, a greatest scale and a frame budget in seconds,
 * feeds it whole runs of frames and checks the scale that comes back. The steps within a test
 * depend on each other, since the scale and the wait for roomy runs carry over.
 */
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

TEST(AdaptiveScale, DropsAfterARunOfSlowFramesToWhereTheirPixelsWouldFit) {
  AdaptiveScale a(0.4f, 0.8f, kBudget);
  for (int i = 0; i < AdaptiveScale::kFrames - 1; ++i) EXPECT_FLOAT_EQ(a.Frame(0.035), 0.8f) << "only after a run";
  EXPECT_FLOAT_EQ(a.Frame(0.035), 0.55f) << "0.8 x sqrt(16.7 / 35) = 0.552, onto the grid below";
  EXPECT_FLOAT_EQ(After(a, 1, 20), 0.5f) << "a little slow: at least a step";
  EXPECT_FLOAT_EQ(After(a, 1, 18), 0.5f) << "frames down to 52 fps hold it";
  EXPECT_FLOAT_EQ(After(a, 3, 60), 0.4f) << "never below the least";
}

TEST(AdaptiveScale, ASlowFrameInARunOfGoodOnesMovesNothing) {
  AdaptiveScale a(0.4f, 0.45f, kBudget);
  // Ten such frames average (500 + 9 x 14) / 10 = 62.6 ms, far over the 16.7 ms budget, so a scale
  // steered by the mean would drop here.
  for (int run = 0; run < 4; ++run)
    for (int i = 0; i < AdaptiveScale::kFrames; ++i) a.Frame(i % 10 == 0 ? 0.5 : 0.014);  // a load, then 14 ms
  EXPECT_EQ(a.scale(), 0.45f) << "exactly: an unchanged scale is no change to draw or log";
}

TEST(AdaptiveScale, ClimbsAfterRoomyRunsInARowToTheLargestScaleTheSlowestOfThemWouldHold) {
  AdaptiveScale a(0.4f, 0.4f, kBudget);
  EXPECT_FLOAT_EQ(After(a, AdaptiveScale::kRoomyRuns - 1, 8), 0.4f);
  EXPECT_FLOAT_EQ(After(a, 1, 14), 0.4f) << "a run with no room for a step starts the wait again";
  EXPECT_FLOAT_EQ(After(a, AdaptiveScale::kRoomyRuns - 1, 8), 0.4f);
  EXPECT_FLOAT_EQ(After(a, 1, 8), 0.5f) << "0.4 x sqrt(0.8 x 16.7 / 8) = 0.516: two steps at once";
  EXPECT_FLOAT_EQ(After(a, 1, 8), 0.5f);
  // The 8 ms run before it would alone allow 0.5 x sqrt(13.3 / 8) = 0.645.
  EXPECT_FLOAT_EQ(After(a, 1, 11), 0.55f) << "the slower run decides: 0.5 x sqrt(13.3 / 11) = 0.551";
  EXPECT_FLOAT_EQ(After(a, 1, 13.5), 0.55f);
  EXPECT_FLOAT_EQ(After(a, 1, 13.5), 0.55f) << "at 0.6 they would take 16 ms: too little margin";
  EXPECT_FLOAT_EQ(After(a, 20 * AdaptiveScale::kRoomyRuns, 1), 1.f) << "full size at most";
}

}  // namespace
}  // namespace sc
