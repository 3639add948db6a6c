/*
 * Keeps each collider's Bullet shape and object in step with whether it is enabled. Awake fetches
 * the system and an id, OnEnable queues the collider, and the system later calls Attach, which
 * builds the shape and either adds a Bullet object of the collider's own or hands the shape to a
 * Rigidbody. Detach undoes whichever was done. The subclasses differ mainly in MakeShape, which
 * bakes the world scale into the geometry because Bullet's transforms carry none.
 */
#include "platform/physics/colliders.h"

#include "platform/log/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace sc {

Collider::Collider() = default;
Collider::~Collider() { Detach(); }

void Collider::Awake() {
  system_ = &PhysicsSystem::Get();
  id_ = system_->NextId();
}

void Collider::OnEnable() { system_->AddCollider(this); }

// Detach comes first because it still needs the system's trigger list and the owning body.
void Collider::OnDisable() {
  Detach();
  system_->RemoveCollider(this);
}

GameObject& Collider::owner() const { return body_ ? *body_->gameObject() : *gameObject(); }

// Disabled bodies are skipped, so a collider under one falls through to the next enabled body
// above, or becomes static.
Rigidbody* Collider::DesiredBody() const {
  if (staticOnly()) return nullptr;
  for (GameObject* g = gameObject(); g; g = g->parent())
    if (auto* rb = g->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

glm::vec3 Collider::WorldScale() const {
  glm::mat4 m = gameObject()->WorldMatrix();
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// The offset is scaled before it is rotated: a center of (1, 0, 0) on an object scaled by 2 lies 2
// m along the object's own X.
btTransform Collider::WorldTransform() const {
  glm::quat q = gameObject()->rotation();
  glm::vec3 p = gameObject()->position() + q * (center * WorldScale());
  return ToBt(p, q);
}

void Collider::Attach() {
  body_ = DesiredBody();
  shape_ = MakeShape(WorldScale());
  // Staying unattached makes a later Detach a no-op.
  if (!shape_) {
    Log::Error("{}: collider has no shape (no points or triangles)", gameObject()->Path());
    body_ = nullptr;
    return;
  }
  attached_ = true;
  btDiscreteDynamicsWorld& world = system_->world();
  if (isTrigger) {
    object_ = std::make_unique<btCollisionObject>();
    object_->setCollisionShape(shape_.get());
    object_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    object_->setWorldTransform(WorldTransform());
    world.addCollisionObject(object_.get(), group::Trigger, group::TriggerMask);
    system_->triggers_.push_back(this);
  } else if (body_) {
    // Here object_ stays null, which is how Detach knows that the shape lives in the body's
    // compound.
    body_->Attach(this);
    return;
  } else {
    auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.f, nullptr, shape_.get()));
    rb->setWorldTransform(WorldTransform());
    world.addRigidBody(rb.get(), group::Static, group::StaticMask);
    // Asleep, it costs nothing per step and wakes nothing it touches.
    rb->forceActivationState(ISLAND_SLEEPING);
    object_ = std::move(rb);
  }
  object_->setUserPointer(static_cast<Component*>(this));
  object_->setUserIndex(id_);
  object_->setUserIndex2(kOwnerCollider);
}

// Can be called repeatedly. The shape is freed last, once neither the world nor the body's
// compound refers to it.
void Collider::Detach() {
  if (!attached_) return;
  if (object_) {
    if (IsTrigger(object_.get())) std::erase(system_->triggers_, this);
    system_->world().removeCollisionObject(object_.get());
    object_.reset();
    system_->ForgetPairs(id_);
  } else if (body_) {
    body_->Detach(this);
  }
  shape_.reset();
  body_ = nullptr;
  attached_ = false;
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(glm::vec3 scale) {
  return std::make_unique<btBoxShape>(ToBt(glm::abs(size * scale) * 0.5f));
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(glm::vec3 scale) {
  return std::make_unique<btSphereShape>(radius * std::max({scale.x, scale.y, scale.z}));
}

std::unique_ptr<btCollisionShape> CylinderCollider::MakeShape(glm::vec3 scale) {
  float r = radius * std::max(scale.x, scale.z);
  return std::make_unique<btCylinderShape>(btVector3(r, height * scale.y * 0.5f, r));
}

std::unique_ptr<btCollisionShape> ConvexHullCollider::MakeShape(glm::vec3 scale) {
  if (points.empty()) return nullptr;
  auto hull = std::make_unique<btConvexHullShape>();
  // The false puts off the bounds update, done once after the loop instead of for each point.
  for (glm::vec3 p : points) hull->addPoint(ToBt(p * scale), false);
  hull->recalcLocalAabb();
  return hull;
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

// Bullet's vertex array points into scaled_ and triangles_ rather than copying them, so both must
// stay unchanged while the shape lives.
std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(glm::vec3 scale) {
  if (indices.size() < 3 || vertices.empty()) return nullptr;
  for (uint32_t i : indices)
    if (i >= vertices.size()) return nullptr;
  scaled_.clear();
  for (glm::vec3 v : vertices) scaled_.push_back(v * scale);
  scaledNormals_.clear();
  // Dividing by the scale keeps normals perpendicular to a surface stretched unevenly. A normal
  // count that differs from the vertex count leaves the list empty, and rays then report face
  // normals.
  if (normals.size() == vertices.size())
    for (glm::vec3 n : normals) scaledNormals_.push_back(glm::normalize(n / scale));
  // Leftover indices are dropped: 8 indices give 2 triangles.
  triangles_.assign(indices.begin(), indices.end() - indices.size() % 3);
  mesh_ = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(triangles_.size() / 3), triangles_.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(scaled_.size()), &scaled_[0].x, static_cast<int>(sizeof(glm::vec3)));
  return std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
}

glm::vec3 MeshCollider::SurfaceNormal(int triangle, glm::vec3 point, glm::vec3 face) const {
  size_t first = static_cast<size_t>(triangle) * 3;
  if (scaledNormals_.empty() || triangle < 0 || first + 2 >= triangles_.size()) return face;
  int i[3] = {triangles_[first], triangles_[first + 1], triangles_[first + 2]};
  glm::vec3 a = scaled_[i[0]], b = scaled_[i[1]], c = scaled_[i[2]];
  // Barycentric weights of the point's projection onto the triangle.
  glm::vec3 ab = b - a, ac = c - a, ap = point - a;
  float d00 = glm::dot(ab, ab), d01 = glm::dot(ab, ac), d11 = glm::dot(ac, ac);
  float d20 = glm::dot(ap, ab), d21 = glm::dot(ap, ac), det = d00 * d11 - d01 * d01;
  // A triangle without area has no usable weights.
  if (det <= 0.f) return face;
  // Clamping keeps the three weights between 0 and 1 with a sum of 1, even for a point slightly
  // outside the triangle.
  float v = std::clamp((d11 * d20 - d01 * d21) / det, 0.f, 1.f);
  float w = std::clamp((d00 * d21 - d01 * d20) / det, 0.f, 1.f - v);
  glm::vec3 n = (1.f - v - w) * scaledNormals_[i[0]] + v * scaledNormals_[i[1]] + w * scaledNormals_[i[2]];
  if (glm::length(n) < 1e-6f) return face;
  n = glm::normalize(n);
  return glm::dot(n, face) < 0.f ? -n : n;
}

}  // namespace sc
