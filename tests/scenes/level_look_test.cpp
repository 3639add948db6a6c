// Renders every level from the chase camera's places and from a wide view, to look at while
// tuning a course. Needs a display (an Xvfb with LIBGL_ALWAYS_SOFTWARE=1 will do);
// skipped without one. Writes level_NN_<view>.png to the working folder.
#include "mission/level.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "platform/resources/resource_store.h"
#include "platform/vehicle/vehicle_package.h"
#include "scenes/level_builder.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace sc {
namespace {

std::vector<std::filesystem::path> LevelFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(ResourceStore::ContentDir() / "levels"))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

glm::quat LookAlong(glm::vec3 dir) {
  dir = glm::normalize(dir);
  return glm::angleAxis(std::atan2(dir.x, dir.z), glm::vec3(0, 1, 0)) *
         glm::angleAxis(std::asin(-dir.y), glm::vec3(1, 0, 0));
}

Bounds TrackBounds(const Scene& s) {
  Bounds all{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
  std::vector<MeshRenderer*> renderers;
  s.Find("Track")->GetComponentsInChildren(renderers);
  for (MeshRenderer* r : renderers) {
    Bounds b = r->mesh->bounds().Transformed(r->gameObject()->WorldMatrix());
    all.min = glm::min(all.min, b.min);
    all.max = glm::max(all.max, b.max);
  }
  return all;
}

TEST(LevelLook, EveryLevelFromTheChaseCameraAndFromAbove) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (const auto& file : LevelFiles()) {
    SCOPED_TRACE(file.string());
    testkit::World world;
    RenderSystem* renderer = nullptr;
    try {
      renderer = world.engine().AddSystem<RenderSystem>();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL window: " << e.what();
    }
    PhysicsSystem::Get();
    Scene* s = world.MakeScene(5, [file](SceneBuild& b) { BuildLevelScene(b, file); });
    ASSERT_TRUE(s);
    // No mission: car 0 stands in for the player's, moved to each view's point.
    s->Find("Level")->GetComponent<Level>()->SetEnabled(false);
    GameObject* car = VehiclePackage::SpawnCar("car_0", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(car);
    GameObject* cam = GameObject::Create("MainCamera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    struct View {
      std::string name;
      glm::vec3 at;
      glm::quat rotation;
      GameObject* carAt = nullptr;   // where the car stands, if it is in the view
      GameObject* passed = nullptr;  // a checkpoint is hidden once the car is at it
    };
    // The chase camera's place at the start and at every checkpoint, where a respawn puts it:
    // checkpoints stand before the stunts, so these are the views a player judges them from.
    auto chase = [](std::string name, GameObject* from, GameObject* passed) {
      glm::vec3 at = from->position() - from->forward() * 7.f + glm::vec3(0, 3.2f, 0);
      return View{std::move(name), at, LookAlong(from->forward() * 10.f - glm::vec3(0, 2.2f, 0)), from, passed};
    };
    std::vector<View> views = {chase("chase", s->Find("Level/SpawnPoint"), nullptr)};
    for (const auto& v : s->Find("Volumes")->children()) {
      if (v->tag == "checkpoint") views.push_back(chase(v->name, v.get(), v.get()));
      // Hurdles and the finish as seen two seconds ahead at 60 km/h: a hurdle must be made out
      // by then at the latest.
      if (v->tag == "Hurdle" || v->tag == "Finish") {
        glm::vec3 at = v->position() - v->forward() * 33.f + glm::vec3(0, 3.2f, 0);
        views.push_back({v->name, at, LookAlong(v->forward() * 10.f - glm::vec3(0, 1.f, 0))});
      }
    }
    Bounds course = TrackBounds(*s);
    glm::vec3 fromAbove = glm::vec3(-0.45f, 0.6f, -0.4f) * glm::length(course.max - course.min) * 0.75f;
    views.push_back({"wide", course.center() + fromAbove, LookAlong(-fromAbove)});
    for (const View& v : views) {
      // The wide view is for judging the layout; the theme's fog would hide most of it.
      if (v.name == "wide") {
        RenderSettings& light = Environment::current()->settings;
        light.fogStart = light.fogEnd = 1e4f;
      }
      if (v.passed) v.passed->SetActive(false);
      if (v.carAt) car->GetComponent<Rigidbody>()->Teleport(v.carAt->position(), v.carAt->rotation());
      cam->localPosition = v.at;
      cam->localRotation = v.rotation;
      world.Frames(2);
      EXPECT_GT(renderer->stats().visible, 5) << v.name;
      std::string shot = file.stem().string() + "_" + v.name + ".png";
      EXPECT_TRUE(renderer->Screenshot(std::filesystem::current_path() / shot)) << shot;
    }
  }
}

}  // namespace
}  // namespace sc
