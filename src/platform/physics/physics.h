#pragma once
// Rigid-body physics on Bullet: one world per engine, stepped once per fixed step.
//
// Each fixed step: attach colliders enabled since the last step, sync bodies whose objects were
// moved by code (teleports), step Bullet, write body poses back to their objects, then deliver
// trigger and collision events (exits before enters, each in creation order of the colliders).
//
// Gravity is 1.5 g: jumps over the sky courses land in two thirds of the real airtime and the
// cars feel planted, which reads better from a chase camera than real-world floatiness.
#include "platform/core/engine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <map>
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace sc {

class Rigidbody;
class Collider;

inline constexpr glm::vec3 kGravity{0.f, -9.81f * 1.5f, 0.f};
// Bullet steps at most this long; longer engine steps are split.
inline constexpr float kMaxSubstep = 1.f / 120.f;
constexpr int kAllLayers = ~0;

struct RaycastHit {
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
  GameObject* gameObject = nullptr;  // the object owning the hit body (or the static collider)
  Rigidbody* rigidbody = nullptr;    // nullptr for static colliders
};

class Physics {
 public:
  // Closest hit whose object's layer is in layerMask. Triggers are passed through, except those
  // whose object's layer is also in triggerLayers.
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                      int layerMask = kAllLayers, int triggerLayers = 0);
  // Whether anything solid (with the same masks as Raycast) overlaps the sphere: a camera's
  // near plane inside a wall shows its inside.
  static bool CheckSphere(glm::vec3 centre, float radius, int layerMask = kAllLayers, int triggerLayers = 0);
};

class PhysicsSystem : public EngineSystem {
 public:
  // The system of the current engine, added on first use. Call it once at start-up so it
  // exists before the first frame (systems must not be added while the engine runs them).
  static PhysicsSystem& Get();

  PhysicsSystem();
  ~PhysicsSystem() override;
  void Input() override;
  void PhysicsStep(float dt) override;

  btDiscreteDynamicsWorld& world() { return *world_; }
  // How far game time is between the last step and the next one, 0..1.
  float interpolationAlpha() const;

 private:
  friend class Rigidbody;
  friend class Collider;
  struct Bullet;
  struct Pair {
    Ref<GameObject> a, b;     // the objects told (collider's or body's owner)
    Ref<GameObject> aOther, bOther;  // the "other" each side is given
    bool trigger = false;
  };

  int NextId() { return nextId_++; }
  void AddBody(Rigidbody* body);
  void RemoveBody(Rigidbody* body);
  void AddCollider(Collider* collider);
  void RemoveCollider(Collider* collider);
  void ForgetPairs(int id);
  void Resolve();
  void UpdateRenderPoses();
  void DeliverEvents();

  std::unique_ptr<Bullet> bullet_;
  btDiscreteDynamicsWorld* world_ = nullptr;
  int nextId_ = 1;
  std::vector<Rigidbody*> bodies_;     // enabled, parents before children
  std::vector<Collider*> colliders_;   // enabled
  std::vector<Collider*> pending_;     // enabled since the last step, not yet in the world
  std::vector<Collider*> triggers_;    // in the world as trigger objects
  bool resolveAll_ = false;
  std::map<std::pair<int, int>, Pair> touching_;
  double simulatedTime_ = 0;  // game time covered by steps
};

}  // namespace sc
