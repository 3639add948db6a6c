#pragma once
// A body simulated by the physics world. Its shape is the compound of the colliders on its
// object and below it (down to the next Rigidbody); a body without colliders does not simulate.
//
// The object's transform is the body's pose: physics writes it after each step, and a pose set
// by code (SetPosition, SetRotation) is taken into the body before the next step, keeping its
// velocity (Teleport clears it). Kinematic bodies follow their object, or MovePosition/MoveRotation
// targets, and push dynamic bodies out of their way.
#include "platform/core/object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <optional>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace sc {

class PhysicsSystem;
class Collider;

enum class ForceMode {
  Force,           // newtons, over the next step
  Acceleration,    // m/s², over the next step, whatever the mass
  Impulse,         // N·s, at once: velocity changes by impulse / mass
  VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  // Read before every step.
  float mass = 1.f;                 // kg
  float drag = 0.f;                 // fraction of velocity lost per second, 0..1
  float angularDrag = 0.05f;        // likewise for spin
  // The surface. A contact takes the product of its two bodies' values, so a bounce needs
  // restitution on both sides; static colliders have none, so nothing bounces off the track.
  float friction = 0.5f;
  float restitution = 0.f;          // 0 a dead stop, 1 an elastic bounce
  bool useGravity = true;
  glm::vec3 centerOfMass{0.f};      // in the object's frame
  // Smooth drawing between steps: when set, `interpolatedChild` (a child of this object holding
  // the visuals) is placed each frame at the pose interpolated between the last two steps.
  bool interpolate = false;
  GameObject* interpolatedChild = nullptr;
  // Kinematic bodies: when set, a move of the object by code between two steps (an animation
  // playing in the fixed step) is a motion the next step makes, with the velocity that
  // carries what rests on the body and knocks what it meets; otherwise it is a teleport.
  bool kinematicMotion = false;

  Rigidbody();
  ~Rigidbody() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool isKinematic() const { return kinematic_; }
  // Takes effect at once. Kinematic: stops where it is and ignores forces. Dynamic again:
  // starts from rest in the same pose.
  void SetKinematic(bool kinematic);

  glm::vec3 velocity() const;
  void SetVelocity(glm::vec3 v);
  glm::vec3 angularVelocity() const;  // rad/s, world axes
  void SetAngularVelocity(glm::vec3 w);
  glm::vec3 GetPointVelocity(glm::vec3 worldPoint) const;
  glm::vec3 worldCenterOfMass() const;

  // Ignored by kinematic bodies.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

  // Kinematic bodies: where the next step moves the body (things in the way are pushed).
  void MovePosition(glm::vec3 position);
  void MoveRotation(glm::quat rotation);
  // Sets the object's pose and clears both velocities; for a kinematic body moving by motion
  // too, the next step takes that pose (or where the object is by then) at once.
  void Teleport(glm::vec3 position, glm::quat rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The pose to draw: interpolated when `interpolate` is set, else the object's pose.
  glm::vec3 renderPosition() const { return interpolate ? renderPos_ : gameObject()->position(); }
  glm::quat renderRotation() const { return interpolate ? renderRot_ : gameObject()->rotation(); }

  // The Bullet body, for code that drives Bullet directly (the vehicle). Exists after Awake.
  btRigidBody* btBody() const { return body_.get(); }
  bool inWorld() const { return inWorld_; }

 private:
  friend class PhysicsSystem;
  friend class Collider;
  void Attach(Collider* c);
  void Detach(Collider* c);
  void BuildCompound();
  void Rebuild();
  void AddToWorld();
  void RemoveFromWorld();
  void ApplyMassProps();
  void SetBodyPose(glm::vec3 position, glm::quat rotation, bool teleport);
  void RecordWritten();
  void PreStep();
  void ApplyAccumulated();
  void PostStep();
  void SetRenderPose(float alpha);

  PhysicsSystem* system_ = nullptr;
  int id_ = 0;
  int depth_ = 0;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btRigidBody> body_;
  std::vector<Collider*> colliders_;  // attached, in id order
  bool shapeDirty_ = false;
  bool inWorld_ = false;
  bool kinematic_ = false;
  bool teleport_ = false;  // the next step's pose is a teleport, not a motion
  // The field values Bullet has; a change is applied before the next step.
  float appliedMass_ = -1.f, appliedDrag_ = -1.f, appliedAngularDrag_ = -1.f;
  float appliedFriction_ = -1.f, appliedRestitution_ = -1.f;
  bool appliedGravity_ = true;
  glm::vec3 appliedCenterOfMass_{0.f};
  glm::vec3 force_{0.f}, torque_{0.f};  // accumulated for the next step, world axes
  std::optional<glm::vec3> movePosition_;
  std::optional<glm::quat> moveRotation_;
  // What physics last wrote to the object; anything else there was set by code.
  glm::vec3 writtenLocalPos_{0.f}, writtenWorldPos_{0.f};
  glm::quat writtenLocalRot_{1.f, 0.f, 0.f, 0.f}, writtenWorldRot_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 prevPos_{0.f}, renderPos_{0.f};
  glm::quat prevRot_{1.f, 0.f, 0.f, 0.f}, renderRot_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace sc
