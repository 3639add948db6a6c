// The content check: every level in content/levels builds headless, and car 0 on its autopilot
// path reaches the Finish with at least 20 % of LevelTime left, never touching the void or a
// hurdle; and from every checkpoint, where a respawn leaves the car at rest, it can still go on
// to the finish.
#include "mission/level.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/resources/resource_store.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "scenes/level_builder.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace sc {
namespace {

std::vector<std::string> LevelFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(ResourceStore::ContentDir() / "levels"))
    if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// What the car met on its way, in game seconds from the start of the drive.
struct CourseLog : Component {
  double start = 0;
  double finishedAt = -1;
  std::string lost;  // the tag of the first deadly volume met
  glm::vec3 lostAt{0.f};
  void OnTriggerEnter(GameObject& other) override {
    if (other.tag == "Finish" && finishedAt < 0) finishedAt = Time::time() - start;
    if ((other.tag == "Respawner" || other.tag == "Hurdle") && lost.empty()) {
      lost = other.tag;
      lostAt = gameObject()->position();
    }
  }
};

class LevelContent : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    PhysicsSystem::Get();
    std::filesystem::path file = ResourceStore::ContentDir() / "levels" / GetParam();
    scene = world.MakeScene(5, [file](SceneBuild& b) { BuildLevelScene(b, file); });
    ASSERT_TRUE(scene);
    level = scene->Find("Level")->GetComponent<Level>();
    // The check drives its own car: no mission, so the Level must not spawn the player's.
    level->SetEnabled(false);
  }

  // Car 0 at rest at `from`, its autopilot on `path`; steps until it stops or is lost.
  CourseLog* Drive(const GameObject& from, std::vector<glm::vec3> path, std::vector<float> speeds, double limit) {
    // The player's car, driven by its autopilot in the player's place.
    GameObject* car = VehiclePackage::SpawnCar("car_0", from.position(), from.rotation(), true, true, true);
    car->SetActive(false);  // the autopilot takes its path as it is enabled
    auto* log = car->AddComponent<CourseLog>();
    auto* pilot = car->AddComponent<Autopilot>();
    pilot->path = std::move(path);
    pilot->speeds = std::move(speeds);
    car->SetActive(true);
    log->start = Time::time();
    world.Until([&] { return pilot->finished() || !log->lost.empty() || Time::time() - log->start > limit; },
                static_cast<int>(limit * 60) + 60);
    return log;
  }

  testkit::World world{1.0 / 60.0};
  Scene* scene = nullptr;
  Level* level = nullptr;
};

TEST_P(LevelContent, TheAutopilotFinishesWithTimeToSpare) {
  CourseLog* run = Drive(*level->SpawnPoint, level->autopilotPath, level->autopilotSpeeds, level->LevelTime);
  EXPECT_EQ(run->lost, "") << "at (" << run->lostAt.x << ", " << run->lostAt.y << ", " << run->lostAt.z << ")";
  ASSERT_GE(run->finishedAt, 0.0) << "never reached the Finish";
  // LevelTime is set from this: the autopilot's time x 1.4 to 1.6, rounded to 5 s.
  std::printf("%s: autopilot %.1f s, LevelTime %d s (x%.2f)\n", GetParam().c_str(), run->finishedAt, level->LevelTime,
              level->LevelTime / run->finishedAt);
  EXPECT_LE(run->finishedAt, 0.8 * level->LevelTime) << "less than 20 % of LevelTime left";
}

TEST_P(LevelContent, EveryCheckpointLeavesTheCarAbleToGoOn) {
  const auto& path = level->autopilotPath;
  for (const auto& v : scene->Find("Volumes")->children()) {
    if (v->tag != "checkpoint") continue;
    SCOPED_TRACE(v->name);
    // The rest of the autopilot's path from the first waypoint ahead of the gate.
    glm::vec3 at = v->position();
    size_t next = 0;
    while (next < path.size() && glm::dot(path[next] - at, v->forward()) <= 0.f) ++next;
    ASSERT_LT(next, path.size()) << "no waypoint ahead of the gate";
    std::vector<glm::vec3> rest = {at};
    std::vector<float> speeds = {level->autopilotSpeeds[next - 1]};
    rest.insert(rest.end(), path.begin() + static_cast<long>(next), path.end());
    speeds.insert(speeds.end(), level->autopilotSpeeds.begin() + static_cast<long>(next), level->autopilotSpeeds.end());
    CourseLog* run = Drive(*v, rest, speeds, level->LevelTime);
    EXPECT_EQ(run->lost, "") << "at (" << run->lostAt.x << ", " << run->lostAt.y << ", " << run->lostAt.z << ")";
    EXPECT_GE(run->finishedAt, 0.0) << "never reached the Finish";
    Destroy(run->gameObject());
    world.Frames(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelContent, ::testing::ValuesIn(LevelFiles()),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

}  // namespace
}  // namespace sc
