// The driving panel's time limit in a whole mission of the real game on tests/levels (a
// 90-second level the car waits on): plain until its last 10 seconds, then danger red with a
// pulse that peaks as each second begins.
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "mission/driving_hud.h"
#include "mission/gameplay.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/theme.h"
#include "scenes/mission/start_mission.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"
#include "testkit/game_systems.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sc {
namespace {

class DrivingHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferenceStore::Open(dir.path());
    testkit::AddGameSystems(world.engine(), dir.path());
    gp = testkit::StartMission(world, ResourceStore::ContentDir() / ".." / "tests" / "levels", 1);
    ASSERT_TRUE(gp);
    timer = gp->levelTimerText;
  }

  void TearDown() override {
    PreferenceStore::Close();
  }

  // The smallest and largest scale of the label over one second of game time.
  std::pair<float, float> ScaleOverASecond() {
    float lo = 10.f, hi = 0.f;
    for (int i = 0; i < 60; ++i) {
      world.Frames(1);
      lo = std::min(lo, timer->gameObject()->localScale.x);
      hi = std::max(hi, timer->gameObject()->localScale.x);
    }
    return {lo, hi};
  }

  testkit::TempDir dir;  // before the world, which uses it until it ends
  testkit::World world;
  Gameplay* gp = nullptr;
  ui::Text* timer = nullptr;
};

TEST_F(DrivingHudTest, TheTimerTurnsRedAndPulsesInItsLastTenSeconds) {
  world.Seconds(5.0);
  EXPECT_EQ(timer->color, ui::theme::Text);
  auto [calmLo, calmHi] = ScaleOverASecond();
  EXPECT_FLOAT_EQ(calmLo, 1.f);
  EXPECT_FLOAT_EQ(calmHi, 1.f);

  ASSERT_TRUE(world.Until([&] { return gp->currentTime <= 11.f; }, 100 * 60));
  world.Frames(2);
  EXPECT_EQ(timer->text(), "0:11");
  EXPECT_EQ(timer->color, ui::theme::Text) << "11 seconds left is not yet urgent";

  ASSERT_TRUE(world.Until([&] { return gp->currentTime <= DrivingHud::kUrgentSeconds; }, 2 * 60));
  world.Frames(1);
  EXPECT_EQ(timer->text(), "0:10");
  EXPECT_EQ(timer->color, ui::theme::Danger);
  for (int beat = 0; beat < 3; ++beat) {
    auto [lo, hi] = ScaleOverASecond();
    EXPECT_GT(hi, 1.12f) << "beat " << beat;
    EXPECT_LT(lo, 1.02f) << "beat " << beat;
    EXPECT_EQ(timer->color, ui::theme::Danger);
  }
  // The beat peaks as a second of the clock begins: the frame after the label ticks.
  std::string shown = timer->text();
  ASSERT_TRUE(world.Until([&] { return timer->text() != shown; }, 70));
  world.Frames(1);
  EXPECT_GT(timer->gameObject()->localScale.x, 1.12f);
}

}  // namespace
}  // namespace sc
