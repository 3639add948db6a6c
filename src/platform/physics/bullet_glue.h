#pragma once
// Shared by the physics and vehicle code: glm <-> Bullet conversions, collision groups, and
// what a Bullet object's user fields say about its owner.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sc {

class Component;
class GameObject;

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBt(glm::vec3 p, glm::quat q) { return btTransform(ToBt(q), ToBt(p)); }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Static pieces never pair with each other or with kinematic bodies; triggers only see moving
// bodies (kinematic ones too, so a frozen car stays inside the volume it is in).
namespace group {
inline constexpr int Dynamic = 1, Static = 2, Kinematic = 4, Trigger = 32, All = -1;
inline constexpr int DynamicMask = All;
inline constexpr int KinematicMask = All ^ (Static | Kinematic);
inline constexpr int StaticMask = All ^ (Static | Kinematic | Trigger);
inline constexpr int TriggerMask = Dynamic | Kinematic;
}  // namespace group

// Every Bullet object of ours carries its id (user index), whether the owner is a Rigidbody
// (user index 2 = 1) or a Collider (0), and that component (user pointer).
inline constexpr int kOwnerCollider = 0, kOwnerRigidbody = 1;
inline bool IsTrigger(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}
// The object events and queries name for this Bullet object.
GameObject* OwnerObject(const btCollisionObject* o);

// The closest hit on solid objects (and triggers whose owner's layer is in triggerLayers) whose
// owner's layer is in layerMask, other than `ignore`. Boxes are tested exactly here: Bullet's convex ray cast loses hits on long
// boxes (track pieces of a few hundred metres), which would drop a car's wheels. On a mesh
// collider with normals the hit's normal is that of its smooth surface.
struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
  SolidRay(const btVector3& from, const btVector3& to, int layerMask = -1, const btCollisionObject* ignore = nullptr,
           int triggerLayers = 0);
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
  int layerMask;
  const btCollisionObject* ignore;
  int triggerLayers;
};

}  // namespace sc
