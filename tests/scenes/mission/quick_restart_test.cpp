// The quick restart in a whole mission of the real game: whatever the mission has under way at
// the key (a cut-scene's slow motion, a pause, a crash), the level starts over in place and
// nothing of the run before it comes back.
#include "mission/gameplay.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "mission/mission_car.h"
#include "scenes/mission/start_mission.h"
#include "state/number_format.h"
#include "platform/anim/animator.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/components.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_controller.h"
#include "flow/game_manager.h"
#include "testkit/game_systems.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

class QuickRestartTest : public ::testing::Test {
 protected:
  void Start(const char* levels, int mission) {
    PreferenceStore::Open(dir.path());
    testkit::AddGameSystems(world.engine(), dir.path());
    AudioClips::Preload();
    gp = testkit::StartMission(world, ResourceStore::ContentDir() / ".." / "tests" / levels, mission);
    ASSERT_TRUE(gp);
    car = gp->playerCar.get();
  }
  void TearDown() override {
    PreferenceStore::Close();
  }
  static GameObject* InLevel(const std::string& path) { return Level::Instance->gameObject()->scene()->Find(path); }
  void Put(glm::vec3 at, glm::vec3 velocity = glm::vec3(0.f)) {
    PlaceCar(*car, at, glm::quat(1.f, 0.f, 0.f, 0.f));
    car->body().SetVelocity(velocity);
  }
  // Steps until the car is under control again; the real seconds that took, all of them at
  // normal speed.
  double UntilDriving() {
    const double from = Time::unscaledTime();
    bool slowed = false;
    EXPECT_TRUE(world.Until([&] {
      slowed |= Time::timeScale() != 1.f;
      return gp->MainPanel->activeSelf();
    }, 5 * 60));
    EXPECT_FALSE(slowed);
    return Time::unscaledTime() - from;
  }
  void ExpectAtTheSpawn() {
    EXPECT_LT(glm::distance(car->gameObject()->position(), glm::vec3(0.f, 0.f, -4.f)), 0.3f);
    EXPECT_EQ(gp->RemainingLives(), 2);
    EXPECT_EQ(gp->levelTimerText->text(), MinutesSeconds(static_cast<float>(gp->currentTime)));
  }

  testkit::TempDir dir;  // before the world, which uses it until it ends
  testkit::World world;
  Gameplay* gp = nullptr;
  VehicleController* car = nullptr;
};

// Paused in the middle of a cut-scene's slow motion: the restart runs at full speed, and the
// cut-scene, which puts its slow motion back after a resume, is over for good. The crate the
// car knocked away and the turning bar are back as the level began.
TEST_F(QuickRestartTest, FromAPauseInACutScenesSlowMotion) {
  Start("levels-props", 0);
  GameObject* crate = InLevel("Props/obstacle_0");
  const glm::vec3 crateAt = crate->position();
  crate->GetComponent<Rigidbody>()->Teleport(crateAt + glm::vec3(6.f, 2.f, 9.f), glm::quat(1.f, 0.f, 0.f, 0.f));
  auto* bar = InLevel("Props/bar_0")->GetComponent<Animator>();
  GameObject* cutCamera = InLevel("Props/cutscene_0/CutSceneCamera");
  world.Seconds(1.0);
  Put({0.f, 0.f, 11.f}, {0.f, 0.f, 8.f});
  ASSERT_TRUE(world.Until([] { return Time::timeScale() == CutScene::kSlowMotion; }, 120));
  world.Seconds(1.0);
  gp->Pause();
  world.Frames(2);
  const float barTime = bar->stateTime();
  ASSERT_GT(barTime, 0.5f);

  gp->QuickRestart();
  EXPECT_EQ(Time::timeScale(), 1.f);
  const double took = UntilDriving();
  EXPECT_LE(took, 1.5);
  ExpectAtTheSpawn();
  EXPECT_EQ(gp->currentTime, static_cast<float>(Level::Instance->LevelTime)) << "the clock full";
  EXPECT_FALSE(cutCamera->activeSelf());
  EXPECT_TRUE(gp->mainCamera->enabled());
  EXPECT_FALSE(SceneLoader::GetSceneByBuildIndex(3)->Find("GameplayCanvas/PausePanel")->activeSelf());
  EXPECT_LT(glm::distance(crate->position(), crateAt), 0.05f);
  EXPECT_LT(bar->stateTime(), took + 0.05f) << "the bar turns from its start again";
  bool slowed = false;
  for (int frame = 0; frame < 4 * 60; ++frame) {
    world.Frames(1);
    slowed |= Time::timeScale() != 1.f;
  }
  EXPECT_FALSE(slowed);
}

// Mid-crash: the crash sequence would take a life two seconds after the hurdle and bring the
// wheels back after four. Restarted in between, no life is taken, the car is whole and its
// loose wheels are put away; the checkpoint passed is a gate again.
TEST_F(QuickRestartTest, FromACrashTakesNoLife) {
  Start("levels", 2);
  Put({0.f, 0.f, 10.f}, {0.f, 0.f, 14.f});
  ASSERT_TRUE(world.Until([&] { return car->GetComponent<CarCrash>()->IsCarDestroyed; }, 300));
  EXPECT_FALSE(InLevel("Volumes/checkpoint_0")->activeSelf());
  world.Seconds(1.0);

  gp->QuickRestart();
  ASSERT_LE(UntilDriving(), 1.5);
  world.Seconds(4.0);
  ExpectAtTheSpawn();
  EXPECT_FALSE(car->GetComponent<CarCrash>()->IsCarDestroyed);
  EXPECT_FALSE(car->crashed);
  EXPECT_FALSE(car->holdFullBrake);
  for (GameObject* w : car->wheelObjects()) EXPECT_TRUE(w->activeSelf());
  for (const auto& p : car->crashPieces()) EXPECT_FALSE(p.piece->activeSelf());
  EXPECT_TRUE(InLevel("Volumes/checkpoint_0")->activeSelf());
  EXPECT_TRUE(gp->MainPanel->activeSelf());
}

// Once the finish is crossed the run is won: the key leaves the finish sequence and the
// complete panel alone.
TEST_F(QuickRestartTest, NotOnceWon) {
  Start("levels", 2);
  Put({0.f, 0.f, 196.f}, {0.f, 0.f, 8.f});
  ASSERT_TRUE(world.Until([&] { return gp->missionCompleted; }, 120));
  const glm::vec3 at = car->gameObject()->position();
  gp->QuickRestart();
  world.Seconds(2.0);
  EXPECT_TRUE(gp->missionCompleted);
  EXPECT_GT(car->gameObject()->position().z, at.z - 5.f);
  EXPECT_FALSE(gp->MainPanel->activeSelf());
}

}  // namespace
}  // namespace sc
