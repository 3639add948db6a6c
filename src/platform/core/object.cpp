/*
 * Holds the component and object side of the lifecycle: the tree, its transforms, and the requests
 * that the engine carries out. Each parent or scene owns its objects through unique_ptr, and the
 * raw pointers handed out are only views. Switching, moving or enabling something works out
 * whether it really became active or inactive, and only such a change reaches the engine as wake
 * or disable calls. Destroying just queues; the engine's sweep deletes later.
 */
#include "platform/core/object.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"

#include <cxxabi.h>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <map>

namespace sc {

MissingReferenceError::MissingReferenceError(const std::string& what) : std::runtime_error(what) {}

void ThrowMissing(const char* typeName) {
  int status = 0;
  char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails. The demangled buffer comes from malloc,
  // hence the free, which accepts null.
  std::string name = status == 0 && readable ? readable : typeName;
  std::free(readable);
  throw MissingReferenceError("The object of type " + name + " has been destroyed or was never set");
}

// ---- Component ----

Component::~Component() {
  // SIZE_MAX marks a component that was never registered. Otherwise the slot is nulled rather than
  // erased, so running loops and the other components' slots stay valid.
  if (slot_ == SIZE_MAX || !Engine::Exists()) return;
  Engine& e = Engine::Current();
  e.components_[slot_] = nullptr;
  ++e.nullSlots_;
}

const std::string& Component::name() const { return gameObject_->name; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Engine& e = Engine::Current();
  if (enabled) e.Wake(this);
  else if (enableDelivered_) e.SetLive(this, false);
}

// Reports whether OnEnable was delivered, not the raw flags, so it is still false during Awake.
bool Component::isActiveAndEnabled() const { return enableDelivered_; }

// Runs the body at once, up to its first wait, before returning. On an inactive object nothing
// runs and the handle comes back empty.
RoutineHandle Component::StartRoutine(Routine routine) {
  if (!gameObject_->activeInHierarchy()) {
    Log::Error("Routine not started: {} is inactive", gameObject_->Path());
    return {};
  }
  Engine& e = Engine::Current();
  auto s = std::make_shared<RoutineState>();
  s->owner = this;
  s->handle = routine.release();
  ++routineCount_;
  // Listed before it first runs, so a StopAllRoutines call in the body finds it.
  e.routines_.push_back(s);
  e.Resume(s);
  return RoutineHandle(s);
}

void Component::StopRoutine(RoutineHandle& handle) {
  // A handle to another component's routine stops nothing, yet is cleared all the same.
  if (auto s = handle.lock(); s && s->owner == this) Engine::Current().Stop(s);
  handle = {};
}

void Component::StopAllRoutines() { Engine::Current().StopRoutinesOf(this); }

// Registering a name again replaces its operation, also for calls already pending, which look it
// up when they fire.
void Component::RegisterInvokable(std::string n, std::function<void()> op) { invokables_[std::move(n)] = std::move(op); }

void Component::Invoke(std::string_view n, float seconds) {
  if (!invokables_.contains(n)) {
    Log::Error("Invoke: {} has no operation named {}", gameObject_->Path(), n);
    return;
  }
  Engine& e = Engine::Current();
  // Due in game time, so a time scale of 0 holds it back. Calling twice queues two runs.
  e.invokes_.push_back({Ref<Component>(this), std::string(n), Time::time() + seconds});
}

void Component::CancelInvoke(std::string_view n) {
  auto& v = Engine::Current().invokes_;
  std::erase_if(v, [&](const auto& p) { return p.target.get() == this && p.name == n; });
}

void Component::CancelInvoke() {
  auto& v = Engine::Current().invokes_;
  std::erase_if(v, [&](const auto& p) { return p.target.get() == this; });
}

bool Component::IsInvoking(std::string_view n) const {
  for (const auto& p : Engine::Current().invokes_)
    if (p.target.get() == this && p.name == n) return true;
  return false;
}

// ---- GameObject ----

GameObject* GameObject::Create(std::string n, GameObject* parent) {
  Engine& e = Engine::Current();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(n)));
  GameObject* g = owned.get();
  if (parent) {
    g->parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else {
    // A scene under construction comes first, so what its builder makes lands there and not in the
    // active scene.
    Scene* s = e.constructionScene_ ? e.constructionScene_ : e.activeScene_;
    if (!s) s = e.NewScene(-2, "Untitled");  // objects made before any scene exists
    g->scene_ = s;
    s->roots_.push_back(std::move(owned));
  }
  return g;
}

GameObject::~GameObject() {
  // Components may look at their object while they go, so they go first.
  while (!components_.empty()) components_.pop_back();
  while (!children_.empty()) children_.pop_back();
}

// Only a root stores its scene; anything below it has to climb.
Scene* GameObject::scene() const {
  const GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g->scene_;
}

bool GameObject::activeInHierarchy() const {
  const GameObject* g = this;
  for (; g; g = g->parent_) {
    if (!g->activeSelf_) return false;
    // Stops with g on the root, whose scene is tested next: objects in a scene that isn't loaded
    // count as inactive.
    if (!g->parent_) break;
  }
  return g->scene_ && g->scene_->loaded_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Taken before the flag changes. Under an inactive parent both readings are false, and no
  // callback runs.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  PropagateActive(was);
}

void GameObject::PropagateActive(bool was) {
  bool now = activeInHierarchy();
  if (was == now) return;
  Engine& e = Engine::Current();
  std::function<void(GameObject*, bool)> apply = [&](GameObject* g, bool top) {
    // Children switched off themselves stay as they were, with their subtrees. The top is exempt
    // because, when SetActive(false) leads here, its own flag is already off.
    if (!top && !g->activeSelf_) return;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (now) {
        e.Wake(c);
      } else {
        if (c->enableDelivered_) e.SetLive(c, false);
        e.StopRoutinesOf(c);
      }
    }
    for (size_t i = 0; i < g->children_.size(); ++i) apply(g->children_[i].get(), false);
  };
  apply(this, true);
}

void GameObject::AttachComponent(Component* c) {
  // Must precede Register, which may wake the component at once and reads its object.
  c->gameObject_ = this;
  Engine::Current().Register(c);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // a parent can't become its own descendant
  bool was = activeInHierarchy();
  // Read before relinking, while the old parents still define it.
  glm::mat4 world = WorldMatrix();
  Scene* oldScene = scene();

  std::unique_ptr<GameObject> self;
  auto& from = parent_ ? parent_->children_ : oldScene->roots_;
  // Ownership moves to self before the erase, which would otherwise delete this object in the
  // middle of its own method.
  for (auto it = from.begin(); it != from.end(); ++it)
    if (it->get() == this) { self = std::move(*it); from.erase(it); break; }

  parent_ = newParent;
  if (newParent) {
    scene_ = nullptr;
    newParent->children_.push_back(std::move(self));
  } else {
    // A detached object becomes a root of the scene it was in.
    scene_ = oldScene;
    oldScene->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    // A root at x = 13 put under a plain parent at x = 10 gets local x = 3. Without
    // worldPositionStays it keeps 13 and jumps to 23.
    glm::mat4 local = newParent ? glm::inverse(newParent->WorldMatrix()) * world : world;
    glm::vec3 skew;
    glm::vec4 persp;
    // Skew is thrown away, so under a rotated, unevenly scaled parent the old shape may not be
    // matched exactly.
    glm::decompose(local, localScale, localRotation, localPosition, skew, persp);
  }
  PropagateActive(was);
}

// Matches names from the direct children down, inactive ones included. For "Body/Wheel", if the
// first Body has no Wheel, the next sibling named Body is tried.
GameObject* GameObject::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& c : children_) {
    if (c->name != head) continue;
    if (slash == std::string_view::npos) return c.get();
    if (GameObject* g = c->Find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

int GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene()->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene()->roots_;
  int from = SiblingIndex();
  // The index is the final place, as the object is taken out first: in A, B, C, moving A to 2
  // gives B, C, A. Out-of-range values go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  auto self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(self));
}

// Scaling the rotation's columns applies scale first, then rotation, then translation.
glm::mat4 GameObject::LocalMatrix() const {
  glm::mat4 m = glm::mat4_cast(localRotation);
  m[0] *= localScale.x;
  m[1] *= localScale.y;
  m[2] *= localScale.z;
  m[3] = glm::vec4(localPosition, 1.f);
  return m;
}

// Nothing is cached: each call multiplies up to the root, so the cost grows with depth.
glm::mat4 GameObject::WorldMatrix() const {
  return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 GameObject::position() const {
  return parent_ ? glm::vec3(parent_->WorldMatrix() * glm::vec4(localPosition, 1.f)) : localPosition;
}

glm::quat GameObject::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void GameObject::SetPosition(const glm::vec3& world) {
  // Needs an invertible parent matrix, so no ancestor may have a zero scale.
  localPosition = parent_ ? glm::vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(world, 1.f)) : world;
}

void GameObject::SetRotation(const glm::quat& world) {
  localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

glm::vec3 GameObject::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 GameObject::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 GameObject::up() const { return rotation() * glm::vec3(0, 1, 0); }

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

// ---- destruction and templates ----

void Destroy(GameObject* g) {
  // The object stays alive until the sweep; the flag keeps a repeated request out of the queue.
  if (!g || g->destroyPending_) return;
  g->destroyPending_ = true;
  Engine::Current().destroyQueue_.push_back(Ref<GameObject>(g));
}

void Destroy(Component* c) {
  if (!c) return;
  // There is no such flag here; a component queued twice is caught in the sweep, by its empty Ref.
  Engine::Current().componentDestroyQueue_.push_back(Ref<Component>(c));
}

void DestroyRef(const Ref<GameObject>& g) { Destroy(g.get()); }

namespace {
// The current engine's: the scene builders of a run register them.
struct Templates {
  std::map<std::string, Template, std::less<>> byName;
};
std::map<std::string, Template, std::less<>>& templates() { return Engine::Current().Service<Templates>().byName; }
}  // namespace

GameObject* Instantiate(const Template& t, GameObject* parent) {
  if (!t.make) {
    Log::Error("Instantiate: template '{}' has no factory", t.name);
    return nullptr;
  }
  // Components made by the factory wake as this scope closes, with the whole tree built but before
  // the caller gets the pointer. Inside an outer scope they wait for that one.
  BuildScope scope;
  return t.make(parent);
}

void RegisterTemplate(Template t) {
  std::string key = t.name;
  templates()[key] = std::move(t);
}

const Template* FindTemplate(std::string_view name) {
  auto it = templates().find(name);
  // Map nodes don't move, so the pointer outlasts later registrations; registering the same name
  // again overwrites what it points to.
  return it == templates().end() ? nullptr : &it->second;
}

}  // namespace sc
