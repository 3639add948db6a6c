// What the command line gave one run wins over the stored settings in that run only.
#include "menus/stored_settings.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

TEST(StoredSettingsRuns, TheCommandLinesSizesAreTheRunsOwn) {
  {
    testkit::World world;
    StoredSettings::run() = {.windowSizeGiven = true, .renderScaleGiven = true};
  }
  testkit::World next;
  EXPECT_FALSE(StoredSettings::run().windowSizeGiven);
  EXPECT_FALSE(StoredSettings::run().renderScaleGiven);
}

}  // namespace
}  // namespace sc
