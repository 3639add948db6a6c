// The chase camera on the real stunt levels, driven by the autopilot: in every frame of the drive
// the camera stands clear of every solid and the car is in its view, with every car.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "mission/level.h"
#include "platform/camera/player_camera.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/resources/resource_store.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "scenes/level_builder.h"
#include "testkit/testkit.h"

namespace sc {
namespace {

// Farther than the near plane's corners reach from the eye (0.1 m at 60° and 16:9: 0.16 m).
constexpr float kNearReach = 0.2f;

// Nine levels with five cars each make 45 drives, every one in a new world. Each drive is stepped
// frame by frame and its bad frames are counted, so one bad frame does not cut the drive short.
TEST(ChaseCamera, StaysClearAndKeepsTheCarInViewThroughEachStunt) {
  struct Case {
    const char* file;
    const char* stunts;
  } cases[] = {
      {"level_01.json", "kicker jumps"},
      {"level_02.json", "banked curves"},
      {"level_05.json", "boost gaps"},
      {"level_08.json", "wall rides"},
      {"level_09.json", "a loop, a kicker"},
      {"level_11.json", "moving platforms"},
      {"level_13.json", "a kicker, gates, a long way down"},
      {"level_14.json", "a loop, a kicker, a wall ride"},
      {"level_19.json", "a loop, a wall ride, a platform, a kicker"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"car_0", "car_1", "car_2", "car_3", "car_4"}) {
      SCOPED_TRACE(fmt::format("{} ({}), {}", c.file, c.stunts, name));
      testkit::World world;
      PhysicsSystem::Get();
      const auto file = ResourceStore::ContentDir() / "levels" / c.file;
      // The level is built from the shipped content, and the path is captured by value.
      Scene* scene = world.MakeScene(5, [file](SceneBuild& b) { BuildLevelScene(b, file); });
      ASSERT_TRUE(scene);
      Level* level = scene->Find("Level")->GetComponent<Level>();
      level->SetEnabled(false);  // no mission: the autopilot drives the player's car
      GameObject* root = VehiclePackage::SpawnCar(name, level->SpawnPoint->position(), level->SpawnPoint->rotation(),
                                                  {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
      ASSERT_TRUE(root);
      auto* car = root->GetComponent<VehicleController>();
      car->canBoost = true;
      root->SetActive(false);  // the autopilot takes its path as it is enabled
      auto* pilot = root->AddComponent<Autopilot>();
      // Both the path and its speeds are set while the car is inactive, so they are in place when
      // it is switched on again below.
      pilot->path = level->autopilotPath;
      pilot->speeds = level->autopilotSpeeds;
      root->SetActive(true);
      GameObject* g = GameObject::Create("MainCamera");
      g->tag = "MainCamera";
      auto* camera = g->AddComponent<Camera>();
      g->AddComponent<PlayerCamera>();

      // One counter for each kind of fault, but a single description shared by all three: it keeps
      // the earliest bad frame of the drive, whichever kind that was.
      int frames = 0, inside = 0, behind = 0, outOfView = 0;
      std::string first;
      // Captures by reference, so it prints the current frame number; once first is filled, later
      // calls change nothing.
      auto note = [&](const char* what, glm::vec3 cam, glm::vec3 at) {
        if (first.empty())
          first = fmt::format("{} at frame {}: camera ({:.1f}, {:.1f}, {:.1f}), car ({:.1f}, {:.1f}, {:.1f})", what,
                              frames, cam.x, cam.y, cam.z, at.x, at.y, at.z);
      };
      // The cap of 7200 frames ends the loop for a car that gets stuck, and the check on
      // finished() below then fails.
      while (!pilot->finished() && frames < 120 * 60) {
        world.Frames(1);
        ++frames;
        glm::vec3 cam = g->position(), at = car->body().renderPosition();
        if (Physics::CheckSphere(cam, kNearReach, kAllLayers, 1 << kCameraBlockerLayer))
          ++inside, note("inside", cam, at);
        // The sign tells the side: with the camera at z 5 looking along +z and the car at z 3, the
        // product is -2, so the car is behind. Such a frame skips the screen test, as a point
        // behind the eye has no meaningful place in the picture, and so is never counted as out of
        // view too.
        if (glm::dot(at - cam, g->forward()) <= 0.f) {
          ++behind, note("car behind", cam, at);
          continue;
        }
        glm::vec2 px = camera->WorldToScreen(at, {1280, 720});
        // Only the car's position is tested, not its whole outline, and the edges count as in
        // view: x of 1280 passes, 1281 does not.
        if (px.x < 0.f || px.x > 1280.f || px.y < 0.f || px.y > 720.f) ++outOfView, note("car out of view", cam, at);
      }
      // These are EXPECTs, so one failure still lets the other counts be reported and the
      // remaining drives run.
      EXPECT_TRUE(pilot->finished()) << "the drive did not get to the end";
      EXPECT_EQ(inside, 0) << "frames with the camera inside a solid; first " << first;
      EXPECT_EQ(behind, 0) << "frames with the car behind the camera; first " << first;
      EXPECT_EQ(outOfView, 0) << "frames with the car out of view; first " << first;
    }
  }
}

}  // namespace
}  // namespace sc
