/*
 * Gives tests a scratch folder, an engine stepped frame by frame, and scoped changes to
 * environment variables. An exception the engine reports from a callback reaches World, which
 * fails the test unless a live ExpectComponentException matches its text. Those expectations form
 * a stack linked through the World, so they must end in reverse order of creation and before it
 * does.
 */
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace sc::testkit {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "stuntcar-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so tmpl is the real path afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder from " + tmpl);
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

World::World(double ft) : frameTime(ft), engine_(std::make_unique<Engine>()) {
  failures_ = engine_->OnCallbackFailure([this](std::string_view where, std::string_view what) { CallbackFailed(where, what); });
}
// The engine's failure callback captures this World, so the engine goes while the other members
// still exist.
World::~World() { engine_.reset(); }

void World::CallbackFailed(std::string_view where, std::string_view what) {
  // The innermost match takes the failure and outer ones don't count it; an empty text matches
  // any.
  for (ExpectComponentException* e = expected_; e; e = e->outer_)
    if (what.find(e->what_) != std::string_view::npos) {
      ++e->count_;
      return;
    }
  ADD_FAILURE() << "a callback threw: " << what << " (on " << where << ")";
}

ExpectComponentException::ExpectComponentException(World& world, std::string what)
    : world_(world), what_(std::move(what)), outer_(std::exchange(world.expected_, this)) {}

ExpectComponentException::~ExpectComponentException() {
  world_.expected_ = outer_;
  EXPECT_GT(count_, 0) << "no callback threw" << (what_.empty() ? "" : " with \"" + what_ + "\"");
}

void World::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(frameTime);
}

void World::Seconds(double seconds) {
  // Rounds to whole frames: 1 s at 0.03 s a frame runs 33.
  Frames(static_cast<int>(std::llround(seconds / frameTime)));
}

bool World::Until(const std::function<bool()>& cond, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (cond()) return true;
    engine_->Frame(frameTime);
  }
  // Checks the state the last frame left.
  return cond();
}

Scene* World::MakeScene(int buildIndex, const std::function<void(SceneBuild&)>& build, const std::string& name) {
  SceneLoader::Register(buildIndex, {name, build});
  if (!SceneLoader::LoadSceneNow(buildIndex)) return nullptr;
  return SceneLoader::GetSceneByBuildIndex(buildIndex);
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  // Copied first, since setenv may invalidate the pointer getenv gave.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  value ? setenv(name_.c_str(), value, 1) : unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }

}  // namespace sc::testkit
