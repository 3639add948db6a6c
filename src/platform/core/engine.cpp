/*
 * Advances a world of components one frame at a time and keeps their lifecycle calls in order. A
 * new component gets a slot in a list, is woken once its object is active, is queued for its
 * Start, and only then takes part in the per-frame passes. Callbacks may create, disable or
 * destroy things while a pass runs, so those passes go by index, queues are moved out before they
 * are worked through, and deletion waits for the sweep. Coroutines and delayed calls sit in lists
 * of their own, checked against the same clock later in the frame.
 */
#include "platform/core/engine.h"

#include "platform/log/log.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace sc {
namespace {

// Stays set until teardown ends; Component's destructor uses it to tell whether there is still a
// slot to clear.
Engine* gCurrent = nullptr;

// Hitches longer than this don't become one huge game step.
constexpr double kMaxGameDelta = 0.25;
constexpr int kMaxFixedStepsPerFrame = 8;

// Catches std::exception only; anything else thrown passes through. The path is read after the
// failure, so c must still be alive then.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Engine::CallbackFailed(c->gameObject() ? c->gameObject()->Path() : "?", std::string(what) + ": " + ex.what());
  }
}

}  // namespace

Engine::Engine() {
  assert(!gCurrent && "one engine at a time");
  gCurrent = this;
  Log::ClearHistory();  // a run's checks see its own lines only
}

Engine::~Engine() {
  // Tear the world down in order, with every component told, then forget it.
  for (auto& s : scenes_)
    for (auto& r : s->roots_) Destroy(r.get());
  // Destroy only queued the roots; the sweep delivers OnDisable and OnDestroy while services and
  // systems still exist.
  SweepDestroyed();
  routines_.clear();
  scenes_.clear();
  // The systems go while this is still the current engine, since they may use its services;
  // each slot is empty before its system goes, so none finds a system that is going.
  for (auto& s : systems_) s.reset();
  systems_.clear();
  while (!serviceOrder_.empty()) {
    size_t slot = serviceOrder_.back();
    serviceOrder_.pop_back();
    services_[slot].reset();  // a service that asks for one already gone makes it anew, and it goes next
  }
  // Cleared last, because components deleted with the scenes above still write to components_.
  gCurrent = nullptr;
}

size_t Engine::NewServiceSlot() {
  // Counts for the whole process: a type keeps its number across engines, and a new engine's empty
  // services_ grows to fit it.
  static size_t next = 0;
  return next++;
}

Engine& Engine::Current() {
  assert(gCurrent);
  return *gCurrent;
}
bool Engine::Exists() { return gCurrent != nullptr; }

void Engine::CallbackFailed(std::string_view where, std::string_view what) {
  Log::Exception(where, what);
  if (!gCurrent) return;
  if (const FailureListener* listener = gCurrent->failureListeners_.newest()) (*listener)(where, what);
}

size_t Engine::liveComponentCount() const { return components_.size() - nullSlots_; }

// ---- lifecycle ----

void Engine::Register(Component* c) {
  // The slot lets the destructor null its own entry without a search, so compaction must rewrite
  // it.
  c->slot_ = components_.size();
  components_.push_back(c);
  if (buildDepth_ > 0) pendingWake_.emplace_back(c);
  else Wake(c);
}

// Safe to call repeatedly: the flags let Awake run once and OnEnable once per enabling. An
// inactive object's components stay asleep until activation calls this again.
void Engine::Wake(Component* c) {
  if (!c->gameObject_->activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
  }
  // Activity and flags are tested again because Awake may have disabled the component, deactivated
  // its object, or already caused a nested Wake.
  if (c->enabled_ && !c->enableDelivered_ && c->gameObject_->activeInHierarchy()) SetLive(c, true);
}

void Engine::SetLive(Component* c, bool live) {
  // Set before the callback, so isActiveAndEnabled() is already true inside OnEnable and already
  // false inside OnDisable.
  c->enableDelivered_ = live;
  if (live) {
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
    if (!c->started_) {
      c->started_ = true;
      pendingStart_.emplace_back(c);
    }
  } else {
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
  }
}

void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
  if (--buildDepth_ > 0) return;
  // Moved out first, since an Awake may open a build scope of its own and fill and flush
  // pendingWake_ again.
  auto pending = std::move(pendingWake_);
  pendingWake_.clear();
  for (auto& r : pending)
    if (Component* c = r.get()) Wake(c);
}

// Repeats until the queue is empty, so components that a Start creates get their own Start in the
// same frame.
void Engine::RunStarts() {
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      if (!c) continue;
      if (!c->enableDelivered_) {  // disabled before its first frame: start when enabled again
        // Without this reset SetLive would take the component as queued already, and its Start
        // would be lost.
        c->started_ = false;
        continue;
      }
      // Opens the gate to FixedUpdate, Update and LateUpdate. It is set before the call, so a
      // Start that throws doesn't shut the component out of them.
      c->startRan_ = true;
      Guarded(c, "Start", [&] { c->Start(); });
    }
  }
}

// Tests only that the object is active, so disabled components are visited too. A visit that
// returns false ends the walk.
void ForEachActiveComponent(const std::function<bool(Component*)>& visit) {
  Engine& e = Engine::Current();
  for (size_t i = 0; i < e.components_.size(); ++i) {
    Component* c = e.components_[i];
    if (c && c->gameObject_->activeInHierarchy() && !visit(c)) return;
  }
}

// ---- routines and delayed calls ----

void Engine::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->stopped || s->running || !s->handle) return;
  auto& p = s->handle.promise();
  p.wait = {};
  // Marks the coroutine as on the stack: a Stop from inside its own body then only sets the flag,
  // since destroying a coroutine that is not suspended is undefined.
  s->running = true;
  s->handle.resume();
  s->running = false;
  // p lives in the coroutine frame, so the error has to be handled before Finish destroys that
  // frame.
  if (p.error) {
    std::string where = s->owner->gameObject()->Path();
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& ex) {
      CallbackFailed(where, std::string("Routine: ") + ex.what());
    } catch (...) {
      CallbackFailed(where, "Routine: unknown failure");
    }
    s->stopped = true;
  }
  if (s->handle.done()) s->stopped = true;
  if (s->stopped) Finish(*s);
}

// The entry stays in routines_ until a later erase, so stopping a routine doesn't shift the list
// under a loop.
void Engine::Stop(const std::shared_ptr<RoutineState>& s) {
  s->stopped = true;
  if (!s->running) Finish(*s);
}

void Engine::Finish(RoutineState& s) {
  // The emptied handle makes a second call harmless and keeps the owner's count from dropping
  // twice.
  if (!s.handle) return;
  s.handle.destroy();
  s.handle = {};
  --s.owner->routineCount_;
}

void Engine::StopRoutinesOf(Component* c) {
  if (c->routineCount_ == 0) return;
  for (auto& s : routines_)
    if (s->owner == c && !s->stopped) Stop(s);
}

bool Engine::WaitOver(const RoutineWait& w) const {
  // Absorbs rounding in the summed clock: ten frames of 0.1 s add up to 0.9999999999999999, and a
  // wait until 1.0 still ends on the tenth.
  constexpr double eps = 1e-7;
  switch (w.kind) {
    case WaitKind::None: return true;
    case WaitKind::Seconds: return clock_.time + eps >= w.until;
    case WaitKind::Realtime: return clock_.unscaledTime + eps >= w.until;
    case WaitKind::NextFrame: return clock_.frameCount > w.frame;
    // RunRoutines has already matched this kind to the late pass, so there is nothing left to wait
    // for.
    case WaitKind::EndOfFrame: return true;
    case WaitKind::Until: return !w.condition || w.condition();
  }
  return true;
}

// Moves each waiting routine on by at most one step per pass. The size is taken up front, so
// routines started meanwhile, which StartRoutine has already run to their first wait, are left for
// a later pass.
void Engine::RunRoutines(bool endOfFrame) {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy, because the resumed body may start routines and make the vector reallocate.
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->stopped || !s->handle) continue;
    const RoutineWait& w = s->handle.promise().wait;
    if ((w.kind == WaitKind::EndOfFrame) != endOfFrame) continue;
    bool over = false;
    try {
      over = WaitOver(w);
    } catch (const std::exception& ex) {
      CallbackFailed(s->owner->gameObject()->Path(), std::string("WaitUntil: ") + ex.what());
      Stop(s);
      continue;
    }
    if (over) Resume(s);
  }
  std::erase_if(routines_, [](const auto& s) { return s->stopped && !s->running; });
}

void Engine::RunInvokes() {
  size_t n = invokes_.size();
  // Holds copies, so a due call still runs if an earlier one in this batch cancels it. Targets
  // aren't tested for being active or enabled.
  std::vector<std::pair<Ref<Component>, std::string>> due;
  for (size_t i = 0; i < n; ++i) {
    auto& p = invokes_[i];
    if (p.target && clock_.time + 1e-7 >= p.at) due.emplace_back(p.target, p.name);
  }
  // Remove what fires (and dead targets) before calling, so a call may schedule itself again.
  size_t kept = 0;
  for (size_t i = 0; i < invokes_.size(); ++i) {
    auto& p = invokes_[i];
    bool fire = i < n && p.target && clock_.time + 1e-7 >= p.at;
    if (!p.target || fire) continue;
    if (kept != i) invokes_[kept] = std::move(p);
    ++kept;
  }
  invokes_.resize(kept);
  for (auto& [target, name] : due) {
    Component* c = target.get();
    if (!c) continue;
    auto it = c->invokables_.find(name);
    if (it != c->invokables_.end()) Guarded(c, "Invoke", [&] { it->second(); });
  }
}

// ---- destruction ----

void Engine::DestroyComponentNow(Component* c) {
  // The order matters: OnDisable first, then routines, whose owner pointer must not outlive the
  // component, then OnDestroy, and the delete last.
  if (c->enableDelivered_) SetLive(c, false);
  StopRoutinesOf(c);
  if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
  auto& list = c->gameObject_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) { list.erase(it); break; }
}

void Engine::DestroyNow(GameObject* g) {
  // Tells a parent before its children, and disables all of an object's components before the
  // first OnDestroy on it. Marking the whole subtree makes a Destroy on any part of it a no-op
  // from here on.
  std::function<void(GameObject*)> teardown = [&](GameObject* o) {
    o->destroyPending_ = true;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->enableDelivered_) SetLive(c, false);
      StopRoutinesOf(c);
    }
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    for (size_t i = 0; i < o->children_.size(); ++i) teardown(o->children_[i].get());
  };
  teardown(g);
  auto& owner = g->parent_ ? g->parent_->children_ : g->scene_->roots_;
  for (auto it = owner.begin(); it != owner.end(); ++it)
    if (it->get() == g) { owner.erase(it); break; }  // deletes g and its subtree
}

void Engine::SweepDestroyed() {
  // OnDestroy may queue more, so this goes round until both queues are empty. An entry queued
  // twice finds an empty Ref the second time.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) DestroyComponentNow(c);
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (GameObject* g = r.get()) DestroyNow(g);
  }
  // Compacts only when over a quarter of a list is null, and more than 64 slots: 65 nulls among
  // 259 qualify, among 260 they don't. Order is kept, since it is the callback order.
  if (nullSlots_ > 64 && nullSlots_ * 4 > components_.size()) {
    size_t k = 0;
    for (Component* c : components_)
      if (c) { c->slot_ = k; components_[k++] = c; }
    components_.resize(k);
    nullSlots_ = 0;
  }
  std::erase_if(routines_, [](const auto& s) { return s->stopped && !s->running; });
}

// ---- the frame ----

void Engine::Frame(double unscaledDt) {
  Clock& c = clock_;
  ++c.frameCount;
  c.unscaledDeltaTime = static_cast<float>(unscaledDt);
  c.unscaledTime += unscaledDt;
  // The cap comes before the scale: a 1 s hitch at scale 2 gives 0.5 s of game time, while
  // unscaledTime takes the full second.
  double gameDt = suspended_ ? 0.0 : std::min(unscaledDt, kMaxGameDelta) * c.timeScale;
  c.deltaTime = static_cast<float>(gameDt);
  c.time += gameDt;

  for (auto& s : systems_) s->Input();
  mainThread_->Drain();
  if (suspended_) {
    for (auto& s : systems_) s->Render();
    for (auto& s : systems_) s->EndOfFrame();
    SweepDestroyed();
    return;
  }
  ProcessSceneOps();
  RunStarts();

  c.fixedAccumulator += gameDt;
  int steps = 0;
  // The tolerance covers rounding: 1/120 as a float is a hair too large, so a first frame of 1/60
  // s would otherwise just miss its second step.
  while (c.fixedAccumulator + 1e-6 * c.fixedDeltaTime >= c.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
    c.inFixedStep = true;
    for (size_t i = 0; i < components_.size(); ++i)
      if (Component* k = components_[i]; k && k->enableDelivered_ && k->startRan_) Guarded(k, "FixedUpdate", [&] { k->FixedUpdate(); });
    for (auto& s : systems_) s->PhysicsStep(c.fixedDeltaTime);
    c.inFixedStep = false;
    c.fixedAccumulator -= c.fixedDeltaTime;
    ++steps;
  }
  // Drops the backlog a slow frame can't work off: 0.25 s at 1/120 wants about 30 steps, 8 run,
  // and at most one step's time is carried over.
  if (steps == kMaxFixedStepsPerFrame) c.fixedAccumulator = std::min<double>(c.fixedAccumulator, c.fixedDeltaTime);

  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* k = components_[i]; k && k->enableDelivered_ && k->startRan_) Guarded(k, "Update", [&] { k->Update(); });
  RunRoutines(false);
  RunInvokes();
  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* k = components_[i]; k && k->enableDelivered_ && k->startRan_) Guarded(k, "LateUpdate", [&] { k->LateUpdate(); });
  for (auto& s : systems_) s->Render();
  RunRoutines(true);
  for (auto& s : systems_) s->EndOfFrame();
  SweepDestroyed();
}

// ---- clock ----

float Time::deltaTime() {
  // Inside a physics step this gives the step's length, so the same movement code works in
  // FixedUpdate and Update.
  auto& c = Engine::Current().clock_;
  return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::Current().clock_.unscaledDeltaTime; }
double Time::time() { return Engine::Current().clock_.time; }
double Time::unscaledTime() { return Engine::Current().clock_.unscaledTime; }
float Time::timeScale() { return Engine::Current().clock_.timeScale; }
// Zero pauses game time; negatives become zero, so the clock can't run backwards.
void Time::SetTimeScale(float s) { Engine::Current().clock_.timeScale = std::max(0.f, s); }
float Time::fixedDeltaTime() { return Engine::Current().clock_.fixedDeltaTime; }
void Time::SetFixedDeltaTime(float dt) {
  // Zero or less is ignored, as such a step would never use up the accumulator.
  if (dt > 0) Engine::Current().clock_.fixedDeltaTime = dt;
}
long Time::frameCount() { return Engine::Current().clock_.frameCount; }

}  // namespace sc
