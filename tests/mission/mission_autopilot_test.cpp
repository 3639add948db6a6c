// --autopilot drives the run it was given to, not the next one.
#include "mission/mission_autopilot.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

TEST(MissionAutopilotRuns, TheCommandLinesChoiceIsTheRunsOwn) {
  {
    testkit::World world;
    MissionAutopilot::run().enabled = true;
  }
  testkit::World next;
  EXPECT_FALSE(MissionAutopilot::run().enabled);
}

}  // namespace
}  // namespace sc
