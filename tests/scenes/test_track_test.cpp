/*
 * Drives the test track's car by its autopilot to the finish, in a headless world built anew for
 * each run, and tallies the tag of everything that enters the Finish trigger. A second run must
 * end at exactly the same position as the first.
 */
#include "scenes/test_track.h"

#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sc {
namespace {

TEST(AutopilotOnTheTestTrack, FinishesHeadlessThroughTheFinishOnce) {
  struct Tally : Component {
    std::vector<std::string> tags;
    void OnTriggerEnter(GameObject& other) override { tags.push_back(other.tag); }
  };
  auto run = [](std::vector<std::string>& tags) {
    testkit::World world;
    Scene* scene = world.MakeScene(0, BuildTestTrack);
    EXPECT_NE(scene, nullptr);
    auto* tally = scene->Find("Finish")->AddComponent<Tally>();
    VehicleController* car = VehiclePackage::playerVehicle();
    car->GetComponent<Autopilot>()->SetEnabled(true);
    bool done = world.Until([&] { return car->GetComponent<Autopilot>()->finished(); }, 90 * 60);
    EXPECT_TRUE(done);
    // Copied out because the world, and the tally with it, is gone once this lambda returns.
    tags = tally->tags;
    return car->gameObject()->position();
  };
  std::vector<std::string> tags, again;
  glm::vec3 end = run(tags);
  EXPECT_EQ(tags, std::vector<std::string>{"Player"});
  EXPECT_GT(end.z, 300.f);
  // An exact float comparison, with no tolerance.
  EXPECT_EQ(run(again), end);  // the same run every time
}

}  // namespace
}  // namespace sc
