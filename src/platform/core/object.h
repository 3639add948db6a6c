#pragma once
// GameObject and Component: the scene tree and the lifecycle every game class lives by.
//
// Lifecycle of a component: Awake (once, when its object is first active in the hierarchy),
// OnEnable (each time it becomes active and enabled), Start (once, before its first Update),
// FixedUpdate per physics step, Update and LateUpdate per frame, OnDisable, OnDestroy.
// Destroy takes effect at the end of the frame. See docs/engine.md for the frame order.
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

class GameObject;
class Scene;
class Engine;

constexpr int kDefaultLayer = 0;
constexpr int kUILayer = 5;

// A collision contact, as OnCollisionEnter receives it.
struct ContactInfo {
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};  // from the other object towards the one being told
  float impulse = 0.f;    // total normal impulse of the contact this step
};

class Component : public Object {
 public:
  ~Component() override;
  GameObject* gameObject() const { return gameObject_; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(GameObject& other) {}
  virtual void OnTriggerExit(GameObject& other) {}
  virtual void OnCollisionEnter(GameObject& other, const ContactInfo& contact) {}

  // Runs the routine's first step now; later steps as their waits end. Refused (empty handle,
  // error logged) while the object is inactive, as nothing would ever resume it.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Delayed calls in game time, on operations registered by name.
  void RegisterInvokable(std::string name, std::function<void()> operation);
  void Invoke(std::string_view name, float seconds);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  template <class T> T* GetComponent() const;

 private:
  friend class GameObject;
  friend class Engine;
  friend void ForEachActiveComponent(const std::function<bool(Component*)>& visit);
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // OnEnable sent and no OnDisable since
  bool startRan_ = false;         // per-frame callbacks only after Start
  size_t slot_ = SIZE_MAX;        // index in the engine's component list
  int routineCount_ = 0;
  std::map<std::string, std::function<void()>, std::less<>> invokables_;
};

class GameObject : public Object {
 public:
  // A new root object in the scene under construction, else the active scene; or a child of parent.
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = kDefaultLayer;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool destroyed() const { return destroyPending_; }

  Scene* scene() const;
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Re-parents (nullptr: root of its scene). Keeps the world pose when worldPositionStays.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  // Child by name or "A/B/C" path below this object; inactive children are found too.
  GameObject* Find(std::string_view path) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  template <class T, class... Args> T* AddComponent(Args&&... args);
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Transform: local pose relative to the parent.
  glm::vec3 localPosition{0.f};
  glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale{1.f};
  glm::mat4 LocalMatrix() const;
  glm::mat4 WorldMatrix() const;
  glm::vec3 position() const;
  glm::quat rotation() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  glm::vec3 forward() const;  // +Z
  glm::vec3 right() const;    // +X
  glm::vec3 up() const;       // +Y
  std::string Path() const;   // "Root/Child/This"

 private:
  friend class Scene;
  friend class Engine;
  friend class SceneLoader;
  friend void Destroy(GameObject*);
  explicit GameObject(std::string n) : name(std::move(n)) {}
  void AttachComponent(Component* c);
  void PropagateActive(bool wasActive);
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

void Destroy(GameObject* object);
void Destroy(Component* component);
void DestroyRef(const Ref<GameObject>& object);

// A template: something that can be made again and again under a parent (a named factory,
// or a content description turned into one). The factory's objects wake once it returns.
struct Template {
  std::string name;
  std::function<GameObject*(GameObject* parent)> make;
  explicit operator bool() const { return static_cast<bool>(make); }
};
GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
// Templates by name, kept by the current engine.
void RegisterTemplate(Template t);
const Template* FindTemplate(std::string_view name);

// First component of type T on an active object of the loaded scenes.
template <class T> T* FindObjectOfType();
template <class T> std::vector<T*> FindObjectsOfType();

// ---- implementation of the templates ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  components_.push_back(std::move(c));
  AttachComponent(raw);
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& ch : children_)
    if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (T* t = g->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (const auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }

// Defined in engine.cpp; visits live components of active objects in creation order.
void ForEachActiveComponent(const std::function<bool(Component*)>& visit);

template <class T>
T* FindObjectOfType() {
  T* found = nullptr;
  ForEachActiveComponent([&](Component* c) {
    if (auto* t = dynamic_cast<T*>(c)) { found = t; return false; }
    return true;
  });
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType() {
  std::vector<T*> all;
  ForEachActiveComponent([&](Component* c) {
    if (auto* t = dynamic_cast<T*>(c)) all.push_back(t);
    return true;
  });
  return all;
}

}  // namespace sc
