#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or above it;
// without one it is static (track pieces). Its fields are read when it enters the world, at the
// first step after it is enabled; a static collider stays where it was then (give moving
// pieces a kinematic Rigidbody). Triggers follow their object every step. Sizes are scaled by
// the object's world scale.
#include "platform/core/object.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;
class btTransform;

namespace sc {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
 public:
  // Reports OnTriggerEnter/Exit instead of colliding.
  bool isTrigger = false;
  glm::vec3 center{0.f};  // offset in the object's frame

  Collider();
  ~Collider() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  Rigidbody* attachedRigidbody() const { return body_; }
  // The object events name as `other`: the owning body's object, else this collider's.
  GameObject& owner() const;

 protected:
  virtual std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) = 0;
  // Concave shapes can't be part of a moving body.
  virtual bool staticOnly() const { return false; }

 private:
  friend class PhysicsSystem;
  friend class Rigidbody;
  Rigidbody* DesiredBody() const;
  void Attach();
  void Detach();
  btTransform WorldTransform() const;  // the shape's frame: object pose offset by center, no scale
  glm::vec3 WorldScale() const;

  PhysicsSystem* system_ = nullptr;
  int id_ = 0;
  bool attached_ = false;
  Rigidbody* body_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // its own static or trigger object
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.f};

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) override;
};

// Axis along the object's Y.
class CylinderCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 1.f;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) override;
};

class ConvexHullCollider : public Collider {
 public:
  std::vector<glm::vec3> points;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) override;
};

// Triangles of track geometry; always static, whatever bodies are above it.
class MeshCollider : public Collider {
 public:
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  // triangles
  // Optional, one per vertex: the normals of the smooth surface the faces stand for. Rays then
  // report the normal blended across the face they hit, so a wheel rolling over a curved road
  // meets no step in its slope at each edge between faces.
  std::vector<glm::vec3> normals;

  MeshCollider();
  ~MeshCollider() override;

  // The normal at `point` (in the collider's frame) on the given triangle, on the side of
  // `face`; `face` itself without normals.
  glm::vec3 SurfaceNormal(int triangle, glm::vec3 point, glm::vec3 face) const;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) override;
  bool staticOnly() const override { return true; }

 private:
  std::vector<glm::vec3> scaled_, scaledNormals_;
  std::vector<int> triangles_;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_;
};

}  // namespace sc
