#include "check/keyboard_driver.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sc {
namespace {

GameObject* Block(const char* name, glm::vec3 baseCentre, glm::vec3 size) {
  GameObject* g = GameObject::Create(name);
  g->localPosition = baseCentre + glm::vec3(0.f, size.y / 2.f, 0.f);
  g->AddComponent<BoxCollider>()->size = size;
  return g;
}

// A car on a wide straight road along +Z, with the driver on the given course.
class KeyboardDriverTest : public ::testing::Test {
 protected:
  testkit::World world{1.0 / 60.0};
  VehicleController* car = nullptr;
  KeyboardDriver* driver = nullptr;

  void SetUp() override { Block("Road", {0.f, -1.f, 500.f}, {60.f, 1.f, 1100.f}); }
  void Drive(std::vector<glm::vec3> path, std::vector<float> speeds) {
    GameObject* g = VehiclePackage::SpawnCar("car_0", {0, 0, 0}, glm::quat(1, 0, 0, 0),
                                             {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
    car = g->GetComponent<VehicleController>();
    g->SetActive(false);  // it takes its course as it is enabled
    driver = g->AddComponent<KeyboardDriver>();
    driver->path = std::move(path);
    driver->speeds = std::move(speeds);
    g->SetActive(true);
  }
};

// It sees the road ahead as far as it can see and no farther: a wall or the distance hides it,
// a post does not; once seen, a point stays known.
TEST_F(KeyboardDriverTest, SeesTheRoadAheadUntilAWallOrTheDistanceHidesIt) {
  Block("Post", {0.f, 0.f, 20.f}, {0.3f, 3.f, 0.3f});
  GameObject* wall = Block("Wall", {0.f, 0.f, 60.f}, {60.f, 8.f, 1.f});
  Drive({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {0, 0, 80}, {0, 0, 140}, {0, 0, 200}}, {30, 30, 30, 30, 30, 30});
  car->Freeze();  // it only looks
  world.Frames(2);
  EXPECT_EQ(driver->farthestSeen(), 2);  // behind the post, short of the wall
  Destroy(wall);
  world.Frames(2);
  EXPECT_EQ(driver->farthestSeen(), 4);  // 200 m is past its 150
  wall = Block("Wall", {0.f, 0.f, 60.f}, {60.f, 8.f, 1.f});
  world.Frames(2);
  EXPECT_EQ(driver->farthestSeen(), 4);  // remembered
}

// Knocked sideways, it steers back no sooner than its reaction time, of real time also while a
// cut-scene slows the game, and only with the keys: every input it gives is all or nothing.
TEST_F(KeyboardDriverTest, ReactsAfterItsReactionTimeWithKeysOnly) {
  auto keysOnly = [&] {
    const VehicleControls& c = car->controls;
    EXPECT_EQ(Input::Axis(inputs::SteerAxis), 0.f);
    EXPECT_TRUE(c.steer == 0.f || (std::fabs(c.steer) == 1.f && c.steerDigital)) << c.steer;
    EXPECT_TRUE(c.throttle == 0.f || c.throttle == 1.f) << c.throttle;
    EXPECT_TRUE(c.brake == 0.f || c.brake == 1.f) << c.brake;
  };
  for (float timeScale : {1.f, 0.1f}) {
    SCOPED_TRACE(testing::Message() << "time scale " << timeScale);
    Drive({{0, 0, 0}, {0, 0, 1000}}, {60, 60});
    ASSERT_TRUE(world.Until([&] {
      keysOnly();
      return car->gameObject()->position().z > 80.f;
    }));
    EXPECT_NEAR(car->speedKmh(), 60.f, 6.f);
    world.Frames(30);  // settled: no steering on a straight
    EXPECT_LT(std::fabs(car->gameObject()->position().x), 0.5f);

    Time::SetTimeScale(timeScale);
    car->body().SetVelocity(car->body().velocity() + glm::vec3(-4.f, 0.f, 0.f));  // a knock to the left
    int frames = 0;
    ASSERT_TRUE(world.Until(
        [&] {
          keysOnly();
          ++frames;
          return Input::Held(inputs::SteerRight);
        },
        600));
    EXPECT_GE(frames / 60.f, driver->reactionTime);
    EXPECT_LE(frames / 60.f, driver->reactionTime + driver->tapCycle + 0.05f);
    Time::SetTimeScale(1.f);
    world.Seconds(4);
    EXPECT_LT(std::fabs(car->gameObject()->position().x), 1.5f);  // back on its line
    Destroy(car->gameObject());
    world.Frames(1);
  }
}

}  // namespace
}  // namespace sc
