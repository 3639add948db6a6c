#pragma once
// Scenes by build index, made by registered builders, loaded and unloaded additively over frames.
#include "platform/core/object.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sc {

class Scene {
 public:
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  // True once its build has finished and its objects are awake; false while loading or unloading.
  bool isLoaded() const { return loaded_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // A root by name, or "Root/Child" path.
  GameObject* Find(std::string_view path) const;

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneLoader;
  Scene(int index, std::string name) : buildIndex_(index), name_(std::move(name)) {}
  int buildIndex_;
  std::string name_;
  bool loaded_ = false;
  bool unloading_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// Given to a builder: work is split into steps that run over frames, so the load reports
// real progress. Objects created while a step runs land in the scene being built.
class SceneBuild {
 public:
  explicit SceneBuild(Scene& s) : scene(s) {}
  Scene& scene;
  void Step(std::function<void()> work) { steps_.push_back(std::move(work)); }

 private:
  friend class SceneLoader;
  friend class Engine;
  std::deque<std::function<void()>> steps_;
};

struct SceneBuilder {
  std::string name;
  // Runs as the first step of a load; may add further steps. Throwing fails the load (logged).
  std::function<void(SceneBuild&)> build;
};

// The handle of one asynchronous load or unload.
class SceneOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  int buildIndex() const { return index_; }
  bool isUnload() const { return unload_; }

 private:
  friend class SceneLoader;
  friend class Engine;
  int index_ = -1;
  bool unload_ = false;
  float progress_ = 0.f;
  bool done_ = false;
  bool failed_ = false;
  bool started_ = false;
  size_t stepsTotal_ = 0;
  size_t stepsDone_ = 0;
  std::unique_ptr<SceneBuild> build_;
  Scene* scene_ = nullptr;
  long sweepFrame_ = -1;
};
using SceneOp = std::shared_ptr<SceneOperation>;

class SceneLoader {
 public:
  // Indices from 0 are the build; negative ones are development scenes outside it.
  static void Register(int buildIndex, SceneBuilder builder);
  static int sceneCountInBuildSettings();
  static const std::string& BuilderName(int buildIndex);

  // Queued and worked through in order, a bounded amount of work each frame.
  static SceneOp LoadSceneAsync(int buildIndex);
  static SceneOp UnloadSceneAsync(int buildIndex);
  // Builds and activates at once (the first scene at start-up, tests). False when it failed.
  static bool LoadSceneNow(int buildIndex);

  static Scene* GetSceneByBuildIndex(int buildIndex);  // loaded or loading; nullptr otherwise
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);            // false unless the scene is loaded
  static std::vector<Scene*> LoadedScenes();
  // Moves a root object (with its children) into another scene.
  static void MoveGameObjectToScene(GameObject* object, Scene* scene);
  // Keeps a root object across every load and unload.
  static void DontDestroyOnLoad(GameObject* object);
};

}  // namespace sc
