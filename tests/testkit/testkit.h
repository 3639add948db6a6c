#pragma once
// Scene-test helpers: a fresh engine per test, stepped headless with a chosen frame time.
#include "platform/core/engine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sc::testkit {

class ExpectComponentException;

// A callback of the game that throws inside a World fails the test, unless an
// ExpectComponentException on that World is waiting for it.
class World {
 public:
  explicit World(double frameTime = 1.0 / 60.0);
  ~World();
  Engine& engine() { return *engine_; }
  void Frames(int n);
  // Steps whole frames until `seconds` of real (unscaled) time have passed.
  void Seconds(double seconds);
  // Steps until cond holds or maxFrames pass; returns whether it held.
  bool Until(const std::function<bool()>& cond, int maxFrames = 10000);
  // Registers a builder under buildIndex and loads it at once; returns the scene.
  Scene* MakeScene(int buildIndex, const std::function<void(SceneBuild&)>& build, const std::string& name = "test");
  double frameTime;

 private:
  friend class ExpectComponentException;
  void CallbackFailed(std::string_view where, std::string_view what);

  std::unique_ptr<Engine> engine_;
  Registration failures_;
  ExpectComponentException* expected_ = nullptr;
};

// While it lives, callbacks of `world` that throw with `what` in their message are expected:
// counted, not failures. The test fails when none came by the guard's end.
class ExpectComponentException {
 public:
  explicit ExpectComponentException(World& world, std::string what = {});
  ~ExpectComponentException();
  ExpectComponentException(const ExpectComponentException&) = delete;
  ExpectComponentException& operator=(const ExpectComponentException&) = delete;
  int count() const { return count_; }

 private:
  friend class World;
  World& world_;
  std::string what_;
  ExpectComponentException* outer_;
  int count_ = 0;
};

// A fresh folder of one test's own under the test temporary folder, so runs that overlap
// never share a file; removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or, given nullptr, unsets) an environment variable for the object's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace sc::testkit
