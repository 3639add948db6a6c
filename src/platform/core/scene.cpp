/*
 * Loads and unloads scenes as operations that advance a little each frame. A request to
 * SceneLoader makes a SceneOperation and queues it in the current Engine, where ProcessSceneOps
 * hands the front one to WorkOn until it is done or the budget is spent. A load runs the builder,
 * then the steps it added, and wakes the objects only after the last step. An unload takes two
 * calls: the first marks the objects for destruction, the second removes the scene in a later
 * frame.
 */
#include "platform/core/scene.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"

#include <chrono>

namespace sc {
namespace {
constexpr int kDeterministicStepsPerFrame = 8;
// Checked between steps only, so a single long step overruns it.
constexpr double kLoadBudgetSeconds = 0.006;
// BuilderName returns a reference to this for an unregistered index, so it has to outlive the
// call.
const std::string kNoName;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Roots may share a name: for "A/B", a root A without a child B is passed over and the next A is
// tried. Without a slash the first match wins.
GameObject* Scene::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name != head) continue;
    if (slash == std::string_view::npos) return r.get();
    if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

// ---- engine side ----

Scene* Engine::NewScene(int index, const std::string& name) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(index, name)));
  Scene* s = scenes_.back().get();
  // Scenes with a negative index count as loaded from creation, and become active only while no
  // other scene is.
  if (index < 0) {
    s->loaded_ = true;
    if (index == -2) defaultScene_ = s;
    if (!activeScene_) activeScene_ = s;
  }
  return s;
}

void Engine::RemoveScene(Scene* s) {
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if (it->get() != s) continue;
    // Holding the scene here delays its destruction until the function returns, when it has left
    // the list and the engine's pointers to it have been replaced.
    std::unique_ptr<Scene> gone = std::move(*it);
    scenes_.erase(it);
    if (activeScene_ == s) {
      activeScene_ = nullptr;
      for (auto& o : scenes_)
        if (o->loaded_ && o->buildIndex_ >= 0) { activeScene_ = o.get(); break; }
    }
    if (keepScene_ == s) keepScene_ = nullptr;
    if (defaultScene_ == s) defaultScene_ = nullptr;
    return;
  }
}

void Engine::WakeTree(GameObject* g) {
  // An inactive object ends the descent, so its children stay asleep even if they are active
  // themselves.
  if (!g->activeSelf_) return;
  // Indexing with a fresh size() keeps the loop valid if waking a component appends to the vector.
  for (size_t i = 0; i < g->components_.size(); ++i) Wake(g->components_[i].get());
  for (size_t i = 0; i < g->children_.size(); ++i) WakeTree(g->children_[i].get());
}

void Engine::ActivateScene(Scene& s) {
  s.loaded_ = true;
  // The first real scene becomes the active one, replacing the placeholder of early objects.
  if (!activeScene_ || activeScene_->buildIndex_ < 0) activeScene_ = &s;
  for (size_t i = 0; i < s.roots_.size(); ++i) WakeTree(s.roots_[i].get());
}

// Does some of the operation's work; false when the frame's budget is spent.
bool Engine::WorkOn(SceneOperation& op, int& budget) {
  if (op.unload_) {
    if (!op.started_) {
      op.started_ = true;
      op.scene_->loaded_ = false;
      for (auto& r : op.scene_->roots_) Destroy(r.get());
      // ProcessSceneOps compares this with the current frame to hold back the second call until
      // the destroys have happened.
      op.sweepFrame_ = clock_.frameCount;
      op.progress_ = 0.5f;
      return false;  // the destroys happen at the end of this frame
    }
    RemoveScene(op.scene_);
    op.scene_ = nullptr;
    op.progress_ = 1.f;
    op.done_ = true;
    return true;
  }

  double start = Now();
  // Counts steps in deterministic mode, so the same load takes the same number of frames on every
  // machine; otherwise it measures time since this WorkOn call began.
  auto spend = [&] {
    if (deterministicLoading_) return --budget > 0;
    return Now() - start < kLoadBudgetSeconds;
  };
  // Ends a load that threw. The objects are swept at once, not at the end of the frame, because
  // the scene that owns them is removed right after.
  auto fail = [&](const std::string& why) {
    Log::Error("Scene {} ({}) failed to load: {}", op.index_, op.scene_->name_, why);
    for (auto& r : op.scene_->roots_) Destroy(r.get());
    op.failed_ = true;
    op.done_ = true;
    op.progress_ = 1.f;
    Scene* s = op.scene_;
    op.scene_ = nullptr;
    SweepDestroyed();
    RemoveScene(s);
  };
  auto run = [&](const std::function<void()>& work) {
    // The previous value is put back afterwards, so a step that itself loads a scene continues
    // building into its own. On an exception this happens before fail() deletes the scene.
    Scene* outer = constructionScene_;
    constructionScene_ = op.scene_;
    BuildScope scope;
    try {
      work();
    } catch (const std::exception& ex) {
      constructionScene_ = outer;
      fail(ex.what());
      return false;
    }
    constructionScene_ = outer;
    return true;
  };

  if (!op.started_) {
    op.started_ = true;
    auto& builder = builders_.at(op.index_);
    op.build_ = std::make_unique<SceneBuild>(*op.scene_);
    // True means finished, not successful; failed_ tells the two apart.
    if (!run([&] { builder.build(*op.build_); })) return true;
    op.stepsTotal_ = 1 + op.build_->steps_.size();
    op.stepsDone_ = 1;
    // The extra 1 in the divisor stands for activation. A builder that adds 4 steps gives 5 in
    // total, so progress goes from 1/6 to 5/6 and reaches 1 only once the objects are awake.
    op.progress_ = static_cast<float>(op.stepsDone_) / static_cast<float>(op.stepsTotal_ + 1);
    if (!spend()) return false;
  }
  while (!op.build_->steps_.empty()) {
    auto work = std::move(op.build_->steps_.front());
    op.build_->steps_.pop_front();
    if (!run(work)) return true;
    // A running step may add more. With 1 of 3 done, a step that adds two leaves 3 queued, so the
    // total becomes 1 + 1 + 3 = 5.
    op.stepsTotal_ = std::max(op.stepsTotal_, op.stepsDone_ + 1 + op.build_->steps_.size());
    ++op.stepsDone_;
    op.progress_ = static_cast<float>(op.stepsDone_) / static_cast<float>(op.stepsTotal_ + 1);
    // If the last step uses up the budget, activation waits for the next call.
    if (!spend()) return false;
  }
  op.build_.reset();
  ActivateScene(*op.scene_);
  op.progress_ = 1.f;
  op.done_ = true;
  return true;
}

void Engine::ProcessSceneOps() {
  int budget = kDeterministicStepsPerFrame;
  while (!sceneOps_.empty()) {
    SceneOp op = sceneOps_.front();
    // Operations queued behind a waiting unload wait too, which keeps them in request order.
    if (op->unload_ && op->started_ && op->sweepFrame_ == clock_.frameCount) return;
    if (!WorkOn(*op, budget)) return;
    sceneOps_.pop_front();
    if (budget <= 0) return;
  }
}

// ---- SceneLoader ----

void SceneLoader::Register(int buildIndex, SceneBuilder builder) {
  // Registering an index again replaces its builder.
  Engine::Current().builders_[buildIndex] = std::move(builder);
}

int SceneLoader::sceneCountInBuildSettings() {
  int n = 0;
  for (const auto& [index, b] : Engine::Current().builders_) n += index >= 0;
  return n;
}

const std::string& SceneLoader::BuilderName(int buildIndex) {
  auto& b = Engine::Current().builders_;
  auto it = b.find(buildIndex);
  return it == b.end() ? kNoName : it->second.name;
}

// Never returns null: a refused load comes back already done and failed, and is not queued.
SceneOp SceneLoader::LoadSceneAsync(int buildIndex) {
  Engine& e = Engine::Current();
  auto op = std::make_shared<SceneOperation>();
  op->index_ = buildIndex;
  if (!e.builders_.contains(buildIndex)) {
    Log::Error("Scene with build index {} is not in the build", buildIndex);
    op->failed_ = op->done_ = true;
    op->progress_ = 1.f;
    return op;
  }
  // The scene object exists from the moment of the request, so a load still in the queue also
  // counts. A scene being unloaded doesn't, so it can be requested again at once.
  if (GetSceneByBuildIndex(buildIndex)) {
    Log::Error("Scene {} is already loaded; not loading it twice", buildIndex);
    op->failed_ = op->done_ = true;
    op->progress_ = 1.f;
    return op;
  }
  op->scene_ = e.NewScene(buildIndex, e.builders_.at(buildIndex).name);
  e.sceneOps_.push_back(op);
  return op;
}

SceneOp SceneLoader::UnloadSceneAsync(int buildIndex) {
  Engine& e = Engine::Current();
  auto op = std::make_shared<SceneOperation>();
  op->index_ = buildIndex;
  op->unload_ = true;
  Scene* s = nullptr;
  for (auto& sc : e.scenes_)
    if (sc->buildIndex_ == buildIndex && !sc->unloading_) s = sc.get();
  if (!s) {
    Log::Error("Scene {} is not loaded; nothing to unload", buildIndex);
    op->failed_ = op->done_ = true;
    op->progress_ = 1.f;
    return op;
  }
  s->unloading_ = true;
  op->scene_ = s;
  // The scene leaves at once: its objects go at the end of this frame, the operation ends
  // with the next frame's loading work.
  e.WorkOn(*op, e.unloadBudget_);
  e.sceneOps_.push_back(op);
  return op;
}

bool SceneLoader::LoadSceneNow(int buildIndex) {
  Engine& e = Engine::Current();
  SceneOp op = LoadSceneAsync(buildIndex);
  // Already done here means the request was refused.
  if (op->done_) return !op->failed_;
  // Work only this operation, ahead of any queued ones.
  std::erase(e.sceneOps_, op);
  bool det = e.deterministicLoading_;
  // Step counting with a huge budget switches off the time limit, so the load isn't cut into
  // frames.
  e.deterministicLoading_ = true;
  int budget = 1 << 30;
  while (!e.WorkOn(*op, budget)) budget = 1 << 30;
  e.deterministicLoading_ = det;
  return !op->failed_;
}

Scene* SceneLoader::GetSceneByBuildIndex(int buildIndex) {
  for (auto& s : Engine::Current().scenes_)
    if (s->buildIndex_ == buildIndex && !s->unloading_) return s.get();
  return nullptr;
}

Scene* SceneLoader::GetActiveScene() { return Engine::Current().activeScene_; }

bool SceneLoader::SetActiveScene(Scene* s) {
  if (!s || !s->loaded_) return false;
  Engine::Current().activeScene_ = s;
  return true;
}

std::vector<Scene*> SceneLoader::LoadedScenes() {
  std::vector<Scene*> out;
  for (auto& s : Engine::Current().scenes_)
    if (s->loaded_) out.push_back(s.get());
  return out;
}

void SceneLoader::MoveGameObjectToScene(GameObject* g, Scene* to) {
  // Children are ignored silently, since their parent owns them and not the scene's root list.
  if (!g || !to || g->parent_ || g->scene_ == to) return;
  Scene* from = g->scene_;
  // Read before the move, as PropagateActive needs the earlier state.
  bool was = g->activeInHierarchy();
  for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it) {
    if (it->get() != g) continue;
    // Ownership passes to the new list before the emptied slot is erased; the erase invalidates
    // the iterator, hence the break.
    to->roots_.push_back(std::move(*it));
    from->roots_.erase(it);
    break;
  }
  g->scene_ = to;
  g->PropagateActive(was);
}

void SceneLoader::DontDestroyOnLoad(GameObject* g) {
  Engine& e = Engine::Current();
  // Made on first use and shared by all later calls.
  if (!e.keepScene_) e.keepScene_ = e.NewScene(-1, "DontDestroyOnLoad");
  MoveGameObjectToScene(g, e.keepScene_);
}

}  // namespace sc
