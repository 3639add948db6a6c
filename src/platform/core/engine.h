#pragma once
// The engine: owns the scenes, the clock, routines and delayed calls, and runs one frame at a time.
// Frame order: input -> posted main-thread tasks -> scene loading work -> Start -> physics steps (FixedUpdate, then the
// physics systems) -> Update -> routines and delayed calls -> LateUpdate -> render ->
// end-of-frame routines -> end-of-frame systems -> deferred destroys.
#include "platform/core/main_thread_queue.h"
#include "platform/core/object.h"
#include "platform/core/registration.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace sc {

// A platform service hooked into the frame (input, physics, render, automation...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void Input() {}
  virtual void PhysicsStep(float dt) {}
  virtual void Render() {}
  virtual void EndOfFrame() {}
};

class Engine {
 public:
  // The engine of this process (tests make one per test); Current() asserts it exists.
  Engine();
  ~Engine();
  static Engine& Current();
  static bool Exists();

  // Runs one frame that took `unscaledDt` real seconds.
  void Frame(double unscaledDt);

  template <class T, class... A> T* AddSystem(A&&... a) {
    auto s = std::make_unique<T>(std::forward<A>(a)...);
    T* raw = s.get();
    systems_.push_back(std::move(s));
    return raw;
  }
  // Adds a system made elsewhere (when another system needs it before it can be added).
  EngineSystem* AdoptSystem(std::unique_ptr<EngineSystem> s) {
    systems_.push_back(std::move(s));
    return systems_.back().get();
  }
  template <class T> T* GetSystem() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // The state of a platform service that belongs to this run (input, save data, loaded
  // resources...): made on first use, destroyed with the engine after its scenes and systems,
  // newest first. A second engine starts on fresh state. Main thread only.
  template <class T> T& Service() {
    static const size_t slot = NewServiceSlot();
    if (slot >= services_.size()) services_.resize(slot + 1);
    if (!services_[slot]) {
      services_[slot] = std::make_shared<T>();
      serviceOrder_.push_back(slot);
    }
    return *static_cast<T*>(services_[slot].get());
  }

  // Any thread: runs `task` on the main thread right after the next frame's input phase.
  void Post(std::function<void()> task) { mainThread_->Post(std::move(task)); }
  // For workers that may outlive the engine: a post to a queue whose engine is gone is dropped.
  std::shared_ptr<MainThreadQueue> mainThreadQueue() const { return mainThread_; }

  // While suspended (a full-screen ad covers the game, as the OS does to a phone app) game time,
  // physics, scene loading, components' callbacks, routines and delayed calls stand still;
  // systems (input, UI events, render, audio) and the main-thread queue keep running. The time
  // scale is left alone, so the game's own writes to it are neither fought nor lost.
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  bool suspended() const { return suspended_; }

  // A callback of the game that throws (a component's lifecycle call, a routine, a delayed call,
  // a posted task, a control's or a physics event's action) is logged with where it ran, and the
  // frame goes on. The newest listener hears each such failure after it is logged; tests use it
  // to fail on one nobody expected.
  using FailureListener = std::function<void(std::string_view where, std::string_view what)>;
  Registration OnCallbackFailure(FailureListener listener) { return failureListeners_.Add(std::move(listener)); }
  // Logs a failure caught around a callback and tells the current engine's listener.
  static void CallbackFailed(std::string_view where, std::string_view what);

  // Headless runs work through loads a fixed number of steps per frame so they stay
  // deterministic; windowed runs spend a time budget instead.
  void SetDeterministicLoading(bool deterministic) { deterministicLoading_ = deterministic; }
  size_t liveComponentCount() const;
  size_t runningRoutineCount() const { return routines_.size(); }

  // Objects created inside a build scope wake when the outermost scope ends, after the
  // builder has set their fields.
  void BeginBuild();
  void EndBuild();

 private:
  friend class Time;
  friend class Component;
  friend class GameObject;
  friend class SceneLoader;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend class Scene;
  friend void ForEachActiveComponent(const std::function<bool(Component*)>&);

  struct Clock {
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, fixedDeltaTime = 1.f / 120.f;
    double time = 0, unscaledTime = 0, fixedAccumulator = 0;
    long frameCount = 0;
    bool inFixedStep = false;
  };
  struct PendingInvoke {
    Ref<Component> target;
    std::string name;
    double at;
  };

  void Register(Component* c);
  void Wake(Component* c);                 // Awake/OnEnable as its state asks
  void SetLive(Component* c, bool live);  // OnEnable/OnDisable on a change
  void RunStarts();
  void RunRoutines(bool endOfFrame);
  void RunInvokes();
  void Resume(const std::shared_ptr<RoutineState>& s);
  bool WaitOver(const RoutineWait& w) const;
  void StopRoutinesOf(Component* c);
  void Stop(const std::shared_ptr<RoutineState>& s);
  void Finish(RoutineState& s);
  void SweepDestroyed();
  void DestroyNow(GameObject* g);
  void DestroyComponentNow(Component* c);
  void ProcessSceneOps();
  bool WorkOn(SceneOperation& op, int& budget);
  void ActivateScene(Scene& s);
  Scene* NewScene(int index, const std::string& name);
  void RemoveScene(Scene* s);
  void WakeTree(GameObject* g);

  static size_t NewServiceSlot();

  Clock clock_;
  std::vector<std::shared_ptr<void>> services_;  // by slot
  std::vector<size_t> serviceOrder_;              // slots in the order they were made
  std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<Component*> components_;  // creation order; null slots compacted at sweep
  size_t nullSlots_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<PendingInvoke> invokes_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  int buildDepth_ = 0;
  std::vector<Ref<Component>> pendingWake_;

  std::map<int, SceneBuilder> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded, loading or unloading
  Scene* activeScene_ = nullptr;
  Scene* constructionScene_ = nullptr;          // set while a build step runs
  Scene* keepScene_ = nullptr;                  // objects kept across loads
  Scene* defaultScene_ = nullptr;               // where objects go before any scene exists
  std::deque<SceneOp> sceneOps_;
  Registry<FailureListener> failureListeners_;
  bool deterministicLoading_ = true;
  bool suspended_ = false;
  int unloadBudget_ = 0;  // starting an unload costs no loading budget
};

// Scope helper for Engine::BeginBuild / EndBuild.
class BuildScope {
 public:
  BuildScope() { Engine::Current().BeginBuild(); }
  ~BuildScope() { Engine::Current().EndBuild(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace sc
