#include "testkit/testkit.h"

#include <cmath>

namespace sc::testkit {

World::World(double ft) : frameTime(ft), engine_(std::make_unique<Engine>()) {}
World::~World() { engine_.reset(); }

void World::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(frameTime);
}

void World::Seconds(double seconds) {
  Frames(static_cast<int>(std::llround(seconds / frameTime)));
}

bool World::Until(const std::function<bool()>& cond, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (cond()) return true;
    engine_->Frame(frameTime);
  }
  return cond();
}

Scene* World::MakeScene(int buildIndex, const std::function<void(SceneBuild&)>& build, const std::string& name) {
  SceneLoader::Register(buildIndex, {name, build});
  if (!SceneLoader::LoadSceneNow(buildIndex)) return nullptr;
  return SceneLoader::GetSceneByBuildIndex(buildIndex);
}

}  // namespace sc::testkit
