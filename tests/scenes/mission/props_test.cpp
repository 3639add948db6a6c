// The props of a level, in a whole mission of the real game on tests/levels-props (one of each
// prop): the cut-scene volume, a pushable crate, a rotating bar, a moving platform, the finish
// fireworks. The headed test writes a screenshot of each into the working folder.
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "mission/level_props.h"
#include "mission/mission_car.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_source.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/time.h"
#include "platform/particles/particle_renderer.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "scenes/mission/start_mission.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"
#include "testkit/game_systems.h"
#include "testkit/testkit.h"
#include "testkit/headed_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace sc {
namespace {

class PropsTest : public ::testing::Test {
 protected:
  // Returns false (the test skips) when a headed run can't open its window.
  bool Start(bool headed = false, const char* levels = "levels-props") {
    PreferenceStore::Open(dir.path());
    if (headed) {
      window = std::make_unique<testkit::HeadedWindow>();
      renderer = window->Open(world.engine());
      if (!renderer) return false;
      particlePass = particles::InstallRenderer(*renderer);
    }
    testkit::AddGameSystems(world.engine(), dir.path());
    AudioClips::Preload();
    gp = testkit::StartMission(world, ResourceStore::ContentDir() / ".." / "tests" / levels, 0);
    EXPECT_TRUE(gp);
    car = gp->playerCar.get();
    return true;
  }

  void TearDown() override {
    PreferenceStore::Close();
  }

  static GameObject* Prop(const std::string& name) { return SceneLoader::GetSceneByBuildIndex(5)->Find("Props/" + name); }
  Rigidbody* Body() const { return car->GetComponent<Rigidbody>(); }
  glm::vec3 CarAt() const { return car->gameObject()->position(); }
  // The car at rest at `at`, facing +Z.
  void Put(glm::vec3 at) { PlaceCar(*car, at, glm::quat(1.f, 0.f, 0.f, 0.f)); }
  void Shot(const char* file) {
    if (renderer) {
      world.Frames(1);
      EXPECT_TRUE(renderer->Screenshot(file)) << file;
    }
  }

  testkit::TempDir dir;  // before the world, which uses it until it ends
  std::unique_ptr<testkit::HeadedWindow> window;  // before the world: its server outlives the window
  testkit::World world;
  RenderSystem* renderer = nullptr;
  Registration particlePass;
  Gameplay* gp = nullptr;
  VehicleController* car = nullptr;
};

// The cut-scene: at once a fade, its camera on screen and a tenth of the speed; the main camera
// off after 0.5 s, the second fade at 2.5 s, everything back at 3 s of real time, over which
// 0.3 s of game time has passed.
TEST_F(PropsTest, TheCutSceneFilmsTheCarInSlowMotionForThreeRealSeconds) {
  Start();
  GameObject* volume = Prop("cutscene_0");
  auto* cutCamera = volume->Find("CutSceneCamera")->GetComponent<Camera>();
  Camera* mainCamera = gp->mainCamera;
  Put({0.f, 0.f, 11.f});
  Body()->SetVelocity({0.f, 0.f, 8.f});
  ASSERT_TRUE(world.Until([] { return Time::timeScale() == CutScene::kSlowMotion; }, 120));
  double real = Time::unscaledTime(), game = Time::time();
  EXPECT_EQ(Camera::current(), cutCamera);
  EXPECT_TRUE(mainCamera->enabled());
  EXPECT_TRUE(SceneLoader::GetSceneByBuildIndex(3)->Find("GameplayCanvas/FadeEffect")->activeSelf());

  world.Seconds(0.45);
  EXPECT_TRUE(mainCamera->enabled());
  world.Seconds(0.1);
  EXPECT_FALSE(mainCamera->enabled());
  EXPECT_EQ(Camera::current(), cutCamera);
  EXPECT_FLOAT_EQ(Time::timeScale(), CutScene::kSlowMotion);
  world.Seconds(2.4);
  EXPECT_TRUE(cutCamera->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), CutScene::kSlowMotion);
  world.Until([] { return Time::timeScale() == 1.f; }, 120);
  EXPECT_NEAR(Time::unscaledTime() - real, 3.0, 0.04);
  EXPECT_NEAR(Time::time() - game, 0.3, 0.01);
  EXPECT_TRUE(mainCamera->enabled());
  EXPECT_FALSE(cutCamera->gameObject()->activeSelf());
  EXPECT_EQ(Camera::current(), mainCamera);
}

// A pause begun during the cut-scene stays a pause for as long as the pause panel is open: the
// cut-scene's clock stands still with the game and goes on, in slow motion, after Resume.
TEST_F(PropsTest, APauseDuringTheCutSceneStaysPausedAndTheCutSceneGoesOnAfter) {
  Start();
  GameObject* cutCamera = Prop("cutscene_0")->Find("CutSceneCamera");
  Put({0.f, 0.f, 14.f});
  ASSERT_TRUE(world.Until([] { return Time::timeScale() == CutScene::kSlowMotion; }, 120));
  world.Seconds(1.0);
  gp->Pause();
  world.Seconds(5.0);
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_TRUE(SceneLoader::GetSceneByBuildIndex(3)->Find("GameplayCanvas/PausePanel")->activeSelf());
  EXPECT_TRUE(cutCamera->activeSelf());

  gp->Resume();
  world.Frames(2);
  EXPECT_FLOAT_EQ(Time::timeScale(), CutScene::kSlowMotion) << "the slow motion comes back for the rest";
  world.Seconds(1.9);
  EXPECT_TRUE(cutCamera->activeSelf());
  world.Seconds(0.2);
  EXPECT_FALSE(cutCamera->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.f);
}

// Leaving from a pause begun in the cut-scene's slow motion, by a restart and then to the menu:
// the switch runs at full speed from its first frame (the loading screen holds its 5 s, not
// 50), and so does whatever comes after it.
TEST_F(PropsTest, LeavingDuringTheCutSceneEndsItsSlowMotionForGood) {
  Start();
  auto leaveFromTheCutScene = [&](bool toTheMenu) {
    Put({0.f, 0.f, 14.f});
    ASSERT_TRUE(world.Until([] { return Time::timeScale() == CutScene::kSlowMotion; }, 120));
    world.Seconds(1.0);
    gp->Pause();
    world.Frames(2);
    toTheMenu ? gp->MainMenu() : gp->Restart();
    const double from = Time::unscaledTime();
    bool slowed = false;
    ASSERT_TRUE(world.Until([&] {
      slowed |= Time::timeScale() != 1.f;
      return !LoadingManager::Instance->switching();
    }, 60 * 60));
    EXPECT_FALSE(slowed) << "the time scale left 1 during the switch";
    EXPECT_NEAR(Time::unscaledTime() - from, 5.0, 0.5) << "the loading screen's hold";
  };

  leaveFromTheCutScene(false);
  ASSERT_TRUE(world.Until([] { return Gameplay::Instance && Gameplay::Instance->MainPanel->activeSelf(); }, 600));
  EXPECT_EQ(Time::timeScale(), 1.f);
  gp = Gameplay::Instance.get();
  car = gp->playerCar.get();

  leaveFromTheCutScene(true);
  ASSERT_TRUE(SceneLoader::GetSceneByBuildIndex(2));
  world.Seconds(3.0);
  EXPECT_EQ(Time::timeScale(), 1.f) << "the menu runs at full speed";
}

// The crate is a body the car pushes, and it sounds when the car runs into it.
TEST_F(PropsTest, TheCarPushesTheCrateAndItSounds) {
  Start();
  GameObject* crate = Prop("obstacle_0");
  auto* hit = crate->GetComponent<AudioSource>();
  glm::vec3 from = crate->position();
  EXPECT_FALSE(hit->isPlaying());
  Put({0.f, 0.f, 27.f});
  Body()->SetVelocity({0.f, 0.f, 10.f});
  EXPECT_TRUE(world.Until([&] { return hit->isPlaying(); }, 120));
  world.Seconds(1.0);
  EXPECT_GT(glm::distance(crate->position(), from), 1.f);
}

// A crate hit at speed, as a car holding the throttle meets the crates of a level (a little
// left of its middle, right, well left): each is thrown clear of the car and tumbles, rather
// than riding on its front.
TEST_F(PropsTest, ACrateHitAtSpeedIsThrownClearAndTumbles) {
  Start(false, "levels-crates");
  for (int i = 0; i < 3; ++i) {
    GameObject* crate = SceneLoader::GetSceneByBuildIndex(5)->Find("Props/obstacle_" + std::to_string(i));
    ASSERT_TRUE(crate);
    const glm::vec3 at = crate->position();
    SCOPED_TRACE(std::to_string(at.x) + " m beside the car's middle line");
    Put({0.f, 0.f, at.z - 25.f});
    Body()->SetVelocity({0.f, 0.f, 22.f});  // 80 km/h
    car->holdFullThrottle = true;
    ASSERT_TRUE(world.Until([&] { return CarAt().z > at.z + 30.f; }, 10 * 60));
    EXPECT_GT(glm::distance(crate->position(), CarAt()), 5.f) << "clear of the car";
    glm::quat q = crate->rotation();
    EXPECT_GT(glm::degrees(2.f * std::acos(std::min(1.f, std::fabs(q.w)))), 15.f) << "tumbled";
  }
}

// The platform's motion carries a car standing on it; the bar's sweep knocks a car in its way.
TEST_F(PropsTest, TheMovingPlatformCarriesTheCarAndTheBarKnocksIt) {
  Start();
  GameObject* platform = Prop("platform_0");
  Put(platform->position() + glm::vec3(0.f, 1.1f, 0.f));
  world.Seconds(0.5);
  glm::vec3 offset = CarAt() - platform->position();
  float travel = 0.f, drift = 0.f;
  glm::vec3 last = platform->position();
  for (int i = 0; i < 6 * 60; ++i) {
    world.Frames(1);
    travel += glm::distance(platform->position(), last);
    last = platform->position();
    drift = std::max(drift, glm::distance(CarAt() - platform->position(), offset));
  }
  EXPECT_GT(travel, 8.f) << "the platform moved";
  EXPECT_LT(drift, 1.f) << "the car went with it";

  GameObject* bar = Prop("bar_0");
  glm::vec3 in = bar->position() + glm::vec3(3.f, 0.f, 0.f);
  Put(in);
  bool knocked = world.Until([&] { return glm::distance(CarAt(), in) > 1.5f; }, 5 * 60);
  EXPECT_TRUE(knocked) << "the bar swept the car away";
}

// A gate timed by its zone stands closed until the car drives in, rises 2 s after, and starts
// over at every entry, so it meets the car the same way on every run.
TEST_F(PropsTest, TheTimedGateRisesFromTheCarsEntryIntoItsZone) {
  Start();
  GameObject* gate = Prop("gate_1");
  const float closed = gate->position().y;
  auto raised = [&] { return gate->position().y - closed; };
  world.Seconds(4.0);
  EXPECT_FLOAT_EQ(raised(), 0.f) << "nothing starts it before the car comes";

  Put({0.f, 0.f, 125.f});
  world.Seconds(1.9);
  EXPECT_FLOAT_EQ(raised(), 0.f);
  world.Seconds(1.3);
  EXPECT_NEAR(raised(), 5.f, 0.01f);

  Put({0.f, 0.f, 140.f});
  world.Seconds(0.2);
  Put({0.f, 0.f, 125.f});
  world.Seconds(0.2);
  EXPECT_FLOAT_EQ(raised(), 0.f) << "the second entry started it over";
  world.Seconds(3.0);
  EXPECT_NEAR(raised(), 5.f, 0.01f);
}

// The finish shows the level's fireworks.
TEST_F(PropsTest, TheFinishShowsTheFireworks) {
  Start();
  auto* fireworks = Prop("Fireworks")->GetComponent<FireworksScript>();
  EXPECT_EQ(FireworksScript::instance.get(), fireworks);
  EXPECT_FALSE(fireworks->fireworksObj->activeSelf());
  Put({0.f, 0.f, 166.f});
  Body()->SetVelocity({0.f, 0.f, 6.f});
  ASSERT_TRUE(world.Until([&] { return gp->missionCompleted; }, 120));
  EXPECT_TRUE(fireworks->fireworksObj->activeSelf());
}

// A wreck burns for 2 s of game time with the fire on the car; the fire then stops where the car
// was and stays there when the car is moved on.
TEST_F(PropsTest, TheFireBurnsOnTheCarForTwoSecondsThenStaysBehind) {
  Start();
  GameplayParticleSystems* systems = GameplayParticleSystems::Instance.get();
  GameObject* fire = systems->Fire->gameObject();
  Put({0.f, 0.f, 9.f});  // rolling back, clear of the cut-scene ahead
  world.Seconds(0.5);
  systems->PlayCarHitFire();
  EXPECT_EQ(fire->parent(), car->gameObject());
  EXPECT_TRUE(systems->Fire->isPlaying());
  Body()->SetVelocity({0.f, 0.f, -4.f});
  world.Seconds(1.9);
  EXPECT_EQ(fire->parent(), car->gameObject()) << "it rides with the car";
  EXPECT_LT(glm::distance(fire->position(), CarAt()), 0.01f);
  world.Seconds(0.2);
  EXPECT_EQ(fire->parent(), nullptr);
  EXPECT_FALSE(systems->FireRoutine);
  glm::vec3 left = fire->position();
  EXPECT_LT(left.z, 5.f) << "where the car had got to";
  Put({0.f, 0.f, 60.f});
  world.Seconds(0.5);
  EXPECT_LT(glm::distance(fire->position(), left), 0.01f);
}

// What a player sees of each prop, under a display of the test's own.
TEST_F(PropsTest, HeadedScreenshotsOfEachProp) {
  if (!Start(true)) GTEST_SKIP() << "no X server or OpenGL window";
  Put({0.f, 0.f, 12.f});
  Body()->SetVelocity({0.f, 0.f, 8.f});
  ASSERT_TRUE(world.Until([] { return Time::timeScale() == CutScene::kSlowMotion; }, 120));
  world.Seconds(1.2);
  Shot("props_cutscene.png");
  world.Seconds(2.0);

  Put({1.5f, 0.f, 28.f});
  Body()->SetVelocity({0.f, 0.f, 9.f});
  world.Seconds(0.9);
  Shot("props_obstacle.png");

  Put({3.f, 0.f, 48.f});
  world.Seconds(1.5);
  Shot("props_bar.png");

  Put({0.f, 0.f, 66.f});
  world.Seconds(1.0);
  Shot("props_hammer.png");

  Put(Prop("platform_0")->position() + glm::vec3(0.f, 1.1f, 0.f));
  world.Seconds(2.0);
  Shot("props_platform.png");

  Put({0.f, 0.f, 125.f});
  world.Seconds(1.0);
  Shot("props_gate.png");

  Put({0.f, 0.f, 166.f});
  Body()->SetVelocity({0.f, 0.f, 6.f});
  ASSERT_TRUE(world.Until([&] { return gp->missionCompleted; }, 120));
  // The finish camera frames the car; a camera of the test's own looks at the sky above the line.
  GameObject* view = GameObject::Create("FireworksView");
  view->SetPosition({0.f, 10.f, 118.f});
  view->AddComponent<Camera>()->depth = 5.f;
  world.Seconds(2.7);  // the finish sequence restarts them 1 s in
  Shot("props_fireworks.png");
}

}  // namespace
}  // namespace sc
