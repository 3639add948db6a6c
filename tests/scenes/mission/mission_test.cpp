// The mission controller: a whole mission of the real game on a test level (tests/levels) for
// what a scenario script can't reach, such as a respawn bought by an ad.
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "audio/sound_manager.h"
#include "mission/gameplay.h"
#include "mission/key_hints.h"
#include "mission/mission_car.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_system.h"
#include "platform/camera/player_camera.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_controller.h"
#include "scenes/mission/start_mission.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"
#include "state/number_format.h"
#include "testkit/game_systems.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sc {
namespace {

// The game started as `stuntcar --mission N --levels-dir tests/levels` would, stepped until
// driving begins.
class MissionTest : public ::testing::Test {
 protected:
  void Start(int mission, const std::filesystem::path& levels = ResourceStore::ContentDir() / ".." / "tests" / "levels") {
    PreferenceStore::Open(dir.path());
    testkit::AddGameSystems(world.engine(), dir.path());
    AudioClips::Preload();
    gp = testkit::StartMission(world, levels, mission);
    ASSERT_TRUE(gp);
  }

  void TearDown() override {
    PreferenceStore::Close();
  }

  std::string Label() const { return gp->levelTimerText->text(); }
  std::string Reason() const { return gp->MissionFailReasonText->text(); }
  static GameObject* FailedPanel() {
    return SceneLoader::GetSceneByBuildIndex(3)->Find("GameplayCanvas/MissionFailedPanel");
  }

  testkit::TempDir dir;  // before the world, which uses it until it ends
  testkit::World world;
  Gameplay* gp = nullptr;
};

// The countdown films the car with the cinematic shots and GO hands over to the chase. From
// the frame of GO on, the camera is clear of every part of the car, never brushing past its
// body (filling the screen with it) on the way from the last shot to behind the car. A mission
// reached through the loading screen, as from the menu or a restart, has had its chase camera
// running under that screen.
TEST_F(MissionTest, TheChaseCameraIsClearOfTheCarFromTheFrameOfGo) {
  Start(0);
  gp->Restart();
  ASSERT_TRUE(world.Until([] { return LoadingManager::Instance->switching(); }, 60));
  ASSERT_TRUE(world.Until([] {
    return !LoadingManager::Instance->switching() && Gameplay::Instance && Gameplay::Instance->TimerRoutine;
  }, 20 * 60));
  gp = Gameplay::Instance.get();
  PlayerCamera* camera = PlayerCamera::Active.get();
  ASSERT_EQ(camera->mode(), "CINEMATIC");
  GameObject* model = gp->playerCar->model();
  // Metres from the camera to the nearest part of the car, in the car's own frame.
  auto clearance = [&] {
    glm::mat4 toModel = glm::inverse(model->WorldMatrix());
    glm::vec3 eye = toModel * glm::vec4(camera->gameObject()->position(), 1.f);
    std::vector<MeshRenderer*> parts;
    model->GetComponentsInChildren(parts);
    float nearest = 1e9f;
    for (MeshRenderer* part : parts) {
      if (!part->mesh) continue;
      Bounds b = part->mesh->bounds().Transformed(toModel * part->gameObject()->WorldMatrix());
      nearest = std::min(nearest, glm::distance(eye, glm::clamp(eye, b.min, b.max)));
    }
    return nearest;
  };
  ASSERT_TRUE(world.Until([&] { return camera->mode() == "TPS"; }, 5 * 60));
  for (int frame = 0; frame < 60; ++frame) {
    EXPECT_GT(clearance(), 1.f) << frame << " frames after GO";
    world.Frames(1);
  }
}

// A continue paid with a video is a fair chance: back at its checkpoint with at least 15 s on
// the clock, or the time it had if that is more, and the clock still fails the mission at 0.
// Until then the failure panel holds the clock.
struct ContinueAfterAFailure {
  const char* what;
  int mission;
  const char* failAt;  // the label when the mission fails
  bool timeUp;         // else no lives
  int secondsAfter;    // on the clock after the continue
};
void PrintTo(const ContinueAfterAFailure& c, std::ostream* os) { *os << c.what; }

class ContinueTest : public MissionTest, public ::testing::WithParamInterface<ContinueAfterAFailure> {};

TEST_P(ContinueTest, GivesAFairChanceUnderTheTimeLimit) {
  const ContinueAfterAFailure& c = GetParam();
  Start(c.mission);
  ASSERT_TRUE(world.Until([&] { return Label() == c.failAt; }, 120 * 60));
  if (!c.timeUp) {
    gp->RemainingLives(0);
    gp->RespawnPlayer();
  }
  ASSERT_TRUE(world.Until([] { return FailedPanel()->activeSelf(); }, 60));
  EXPECT_EQ(Reason(), c.timeUp ? "TImes Up" : "No Lives");
  world.Seconds(10);
  EXPECT_EQ(Label(), c.failAt) << "held under the panel";

  gp->OnRespawnAdComplete();
  world.Seconds(0.5);
  EXPECT_FALSE(FailedPanel()->activeSelf());
  EXPECT_TRUE(gp->MainPanel->activeSelf());
  EXPECT_EQ(Label(), MinutesSeconds(static_cast<float>(c.secondsAfter)));
  world.Seconds(c.secondsAfter - 1.0);
  EXPECT_FALSE(FailedPanel()->activeSelf()) << "not before its time";
  EXPECT_TRUE(world.Until([] { return FailedPanel()->activeSelf(); }, 2 * 60));
  EXPECT_EQ(Label(), "0:00");
  EXPECT_EQ(Reason(), "TImes Up");
}

INSTANTIATE_TEST_SUITE_P(Failures, ContinueTest,
                         ::testing::Values(ContinueAfterAFailure{"TimeUp", 4, "0:00", true, 15},
                                           ContinueAfterAFailure{"NoLivesWithLittleLeft", 4, "0:03", false, 15},
                                           ContinueAfterAFailure{"NoLivesWithMoreLeft", 0, "0:40", false, 40}),
                         [](const auto& info) { return std::string(info.param.what); });

// Once the mission is over, finished or failed, the level's volumes leave the car alone: no
// life lost, no crash, no trip back to a checkpoint and no driving panel over the end panels.
struct VolumeAfterTheEnd {
  const char* what;
  int mission;
  float volumeZ;  // where the level has its hurdle or respawner
  bool finished;  // else failed
};
void PrintTo(const VolumeAfterTheEnd& c, std::ostream* os) { *os << c.what; }

class VolumesAfterTheEndTest : public MissionTest, public ::testing::WithParamInterface<VolumeAfterTheEnd> {};

TEST_P(VolumesAfterTheEndTest, DoNothing) {
  const VolumeAfterTheEnd& c = GetParam();
  Start(c.mission);
  VehicleController* car = gp->playerCar.get();
  if (c.finished) {
    PlaceCar(*car, {0.f, 0.f, 196.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    car->body().SetVelocity({0.f, 0.f, 8.f});
    ASSERT_TRUE(world.Until([&] { return gp->missionCompleted; }, 120));
  } else {
    gp->RemainingLives(0);
    gp->RespawnPlayer();
    ASSERT_TRUE(world.Until([] { return FailedPanel()->activeSelf(); }, 60));
  }
  const int lives = gp->RemainingLives();
  PlaceCar(*car, {0.f, 0.f, c.volumeZ}, glm::quat(1.f, 0.f, 0.f, 0.f));
  world.Seconds(5);
  EXPECT_EQ(gp->RemainingLives(), lives);
  EXPECT_FALSE(car->GetComponent<CarCrash>()->IsCarDestroyed);
  EXPECT_NEAR(car->gameObject()->position().z, c.volumeZ, 2.f) << "not taken back to a checkpoint";
  EXPECT_FALSE(gp->MainPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Missions, VolumesAfterTheEndTest,
                         ::testing::Values(VolumeAfterTheEnd{"HurdleAfterTheFinish", 2, 40.f, true},
                                           VolumeAfterTheEnd{"RespawnerAfterTheFinish", 3, 24.f, true},
                                           VolumeAfterTheEnd{"RespawnerAfterAFailure", 3, 24.f, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The shipped levels: the third is the night one. Its car drives with lamps on its front and a
// pool of light on the road ahead; a day level's car has neither.
class HeadlightsTest : public MissionTest, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(HeadlightsTest, OnlyANightLevelLightsTheRoadAhead) {
  auto [mission, night] = GetParam();
  Start(mission, ResourceStore::ContentDir() / "levels");
  GameObject* model = gp->playerCar->model();
  GameObject* lamps = model->Find("Headlamps");
  GameObject* beam = model->Find("HeadlightBeam");
  ASSERT_EQ(lamps != nullptr, night);
  ASSERT_EQ(beam != nullptr, night);
  if (!night) return;
  gp->playerCar->holdFullThrottle = true;  // driving, on its springs
  world.Seconds(3);
  auto* pool = beam->GetComponent<MeshRenderer>();
  EXPECT_TRUE(pool->translucent && pool->unlit);
  Bounds lit = pool->mesh->bounds().Transformed(beam->WorldMatrix());
  glm::vec3 car = gp->playerCar->gameObject()->position(), ahead = model->forward();
  EXPECT_GT(glm::dot(lit.center() - car, ahead), 5.f);  // in front of the car...
  RaycastHit road;
  ASSERT_TRUE(Physics::Raycast(lit.center() + glm::vec3(0, 2, 0), {0, -1, 0}, 10.f, road));
  EXPECT_GT(lit.center().y, road.point.y + 0.01f);      // ...lying on the road, not under it
  EXPECT_LT(lit.center().y, road.point.y + 0.25f);
  EXPECT_GT(glm::dot(lamps->GetComponent<MeshRenderer>()->mesh->bounds().Transformed(lamps->WorldMatrix()).center() - car, ahead),
            1.f);                                       // lamps on the nose
}

INSTANTIATE_TEST_SUITE_P(Themes, HeadlightsTest, ::testing::Values(std::pair{0, false}, std::pair{2, true}));

// The boost's screen effect is up while the player's car boosts: with the boost held while
// driving, not once the car is held still by a crash, whatever the player holds.
TEST_F(MissionTest, TheBoostEffectShowsWhileTheCarBoosts) {
  Start(0);
  GameObject* effect = gp->GetComponent<GlobalVolumeManager>()->NosEffectVolume;
  VehicleController* car = gp->playerCar.get();
  EXPECT_FALSE(effect->activeSelf());
  Input::SetHeld("test", inputs::Boost, true);
  world.Frames(2);
  EXPECT_TRUE(car->boosting());
  EXPECT_TRUE(effect->activeSelf());
  Input::SetHeld("test", inputs::Boost, false);
  world.Frames(2);
  EXPECT_FALSE(effect->activeSelf());

  Input::SetHeld("test", inputs::Boost, true);
  world.Frames(2);
  car->GetComponent<CarCrash>()->DestroyCar();
  world.Frames(2);
  EXPECT_FALSE(car->boosting());
  EXPECT_FALSE(effect->activeSelf());
  Input::ClearSource("test");
}

// Each mission panel opens with its primary action focused: the pause panel's Resume, the
// complete panel's Next, the fail panel's Restart; the driving panel never takes the focus.
TEST_F(MissionTest, EachPanelOpensOnItsPrimaryAction) {
  Start(0);
  auto focused = [&] {
    ui::Selectable* f = ui::EventSystem::current()->focused();
    return f ? f->gameObject()->Path() : std::string("nothing");
  };
  world.Frames(2);
  EXPECT_EQ(focused(), "nothing") << "driving";
  struct Case {
    const char* panel;
    std::function<void()> open, close;
    const char* focus;
  } cases[] = {
      {"pause", [&] { gp->Pause(); }, [&] { gp->Resume(); }, "GameplayCanvas/PausePanel/Window/ResumeButton"},
      {"complete", [&] { gp->ShowMissionCompletePanel(); }, [] {},
       "GameplayCanvas/MissionCompletePanel/Window/NextMissionButton"},
      {"fail",
       [&] {
         gp->RemainingLives(0);
         gp->RespawnPlayer();
       },
       [] {},
       "GameplayCanvas/MissionFailedPanel/Window/RestartButton"},
  };
  for (const Case& c : cases) {
    c.open();
    world.Until([] { return false; }, 30);  // the panel's opening
    EXPECT_EQ(focused(), c.focus) << c.panel;
    c.close();
    world.Frames(2);
  }
}

// The hints name the keys after a key or the mouse and the pad's buttons after the pad, as
// bound; an unbound action's hint is left out, and a touch screen shows none.
TEST(KeyHintsTest, TheLineNamesTheDeviceInUse) {
  testkit::World world;
  KeyHints hints;
  hints.hints = {{.what = "resume", .keysOf = inputs::Pause, .buttonOf = inputs::Back},
                 {.what = "move", .keys = "Arrows", .button = "D-pad"}};
  EXPECT_EQ(hints.Line(false), "Escape / P resume    Arrows move");
  EXPECT_EQ(hints.Line(true), "B resume    D-pad move");
  Bindings rebound;
  rebound.UnbindKey(inputs::Pause, 0);
  rebound.UnbindKey(inputs::Pause, 1);
  rebound.BindButton(inputs::Back, 3);
  Input::SetBindings(rebound);
  EXPECT_EQ(hints.Line(false), "Arrows move");
  EXPECT_EQ(hints.Line(true), "Y resume    D-pad move");
  Input::SetBindings(Bindings());

  GameObject* g = GameObject::Create("Hint");
  auto* text = g->AddComponent<ui::Text>();
  auto* live = g->AddComponent<KeyHints>();
  live->text = text;
  live->hints = hints.hints;
  for (auto [device, line] : {std::pair{InputDevice::Gamepad, "B resume    D-pad move"},
                              {InputDevice::KeysAndMouse, "Escape / P resume    Arrows move"},
                              {InputDevice::TouchScreen, ""}}) {
    Input::SetDevice(device);
    world.Frames(2);
    EXPECT_EQ(text->text(), line);
  }
  Input::SetDevice(InputDevice::KeysAndMouse);
}

}  // namespace
}  // namespace sc
