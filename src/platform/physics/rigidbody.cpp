/*
 * Ties a Bullet body to a game object and copies poses both ways around each step. PreStep takes
 * over moves and settings changed by code, ApplyAccumulated feeds the gathered forces to each
 * substep, and PostStep writes the result back. The written pose is remembered, which is how the
 * next PreStep tells a move by code from one by the simulation. Colliders join and leave through
 * Attach and Detach, which mark the shape dirty, and Rebuild then makes a new compound and puts
 * the body back in the world.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/bullet_glue.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace sc {
namespace {

// Multiplied onto an object pose, this gives the body's frame, whose origin Bullet takes as the
// centre of mass.
btTransform Offset(glm::vec3 v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }

}  // namespace

Rigidbody::Rigidbody() = default;

// The world holds a plain pointer to the body, so the body must leave before it is freed.
Rigidbody::~Rigidbody() {
  if (inWorld_) RemoveFromWorld();
}

void Rigidbody::Awake() {
  system_ = &PhysicsSystem::Get();
  id_ = system_->NextId();
  // An empty compound stands in until Rebuild. The body is not in the world yet, but its
  // velocities can already be set.
  compound_ = std::make_unique<btCompoundShape>();
  body_ = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, compound_.get()));
  body_->setUserPointer(static_cast<Component*>(this));
  body_->setUserIndex(id_);
  body_->setUserIndex2(kOwnerRigidbody);
}

void Rigidbody::OnEnable() {
  // The number of ancestors, by which the system sorts bodies so that parents come before
  // children.
  depth_ = 0;
  for (GameObject* g = gameObject()->parent(); g; g = g->parent()) ++depth_;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  shapeDirty_ = true;
  system_->AddBody(this);
}

void Rigidbody::OnDisable() {
  if (inWorld_) RemoveFromWorld();
  // A copy, because each Detach erases the collider from colliders_.
  auto attached = colliders_;
  for (Collider* c : attached) c->Detach();  // they find their new owner at the next step
  system_->RemoveBody(this);
}

// ---- shape and world membership ----

void Rigidbody::Attach(Collider* c) {
  // Sorted by id, so the order of the compound's children does not depend on the order of
  // attaching.
  auto byId = [](const Collider* a, const Collider* b) { return a->id_ < b->id_; };
  colliders_.insert(std::upper_bound(colliders_.begin(), colliders_.end(), c, byId), c);
  shapeDirty_ = true;
}

void Rigidbody::Detach(Collider* c) {
  // The body leaves the world before its shape changes, and returns when Rebuild runs at the next
  // step.
  if (inWorld_) RemoveFromWorld();
  std::erase(colliders_, c);
  BuildCompound();  // drops the collider's shape before it is freed
  shapeDirty_ = true;
}

// Places each collider's shape relative to the centre of mass. With centerOfMass at (0, -0.3, 0),
// a shape centred on the object ends up at (0, 0.3, 0) in the compound.
void Rigidbody::BuildCompound() {
  GameObject* g = gameObject();
  btTransform toBody = (ToBt(g->position(), g->rotation()) * Offset(centerOfMass)).inverse();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(colliders_.size()));
  for (Collider* c : colliders_) compound->addChildShape(toBody * c->WorldTransform(), c->shape_.get());
  body_->setCollisionShape(compound.get());
  // The old compound is freed here, after the body has been pointed at the new one.
  compound_ = std::move(compound);
  appliedCenterOfMass_ = centerOfMass;
}

void Rigidbody::Rebuild() {
  if (inWorld_) RemoveFromWorld();
  BuildCompound();
  shapeDirty_ = false;
  // Without colliders the body stays out of the world and does not move.
  if (colliders_.empty()) return;
  GameObject* g = gameObject();
  SetBodyPose(g->position(), g->rotation(), true);
  RecordWritten();
  ApplyMassProps();
  // Fast bodies sweep a sphere between steps so they can't pass through thin pieces.
  btVector3 lo, hi;
  compound_->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  // For a box of 2 x 1 x 4 m the smallest half extent is 0.5, so moves of more than about 0.5 m in
  // one substep are swept, with a sphere of about 0.4 m.
  float r = std::min({half.x(), half.y(), half.z()});
  body_->setCcdMotionThreshold(r);
  body_->setCcdSweptSphereRadius(r * 0.8f);
  AddToWorld();
}

// The activation state is forced after adding: a kinematic body must never fall asleep, while a
// dynamic one starts awake and may do so later.
void Rigidbody::AddToWorld() {
  if (kinematic_) {
    system_->world().addRigidBody(body_.get(), group::Kinematic, group::KinematicMask);
    body_->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    system_->world().addRigidBody(body_.get(), group::Dynamic, group::DynamicMask);
    body_->forceActivationState(ACTIVE_TAG);
  }
  inWorld_ = true;
}

void Rigidbody::RemoveFromWorld() {
  system_->world().removeRigidBody(body_.get());
  inWorld_ = false;
}

// Pushes the public settings into Bullet, limited to usable ranges. A kinematic body gets zero
// mass, which Bullet treats as immovable by forces.
void Rigidbody::ApplyMassProps() {
  int flags = body_->getCollisionFlags();
  if (kinematic_) {
    body_->setMassProps(0.f, btVector3(0, 0, 0));
    body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    btVector3 inertia(0, 0, 0);
    if (compound_->getNumChildShapes() > 0) compound_->calculateLocalInertia(mass, inertia);
    body_->setMassProps(mass, inertia);
    body_->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  body_->updateInertiaTensor();
  body_->setDamping(std::clamp(drag, 0.f, 1.f), std::clamp(angularDrag, 0.f, 1.f));
  body_->setFriction(std::max(friction, 0.f));
  body_->setRestitution(std::clamp(restitution, 0.f, 1.f));
  // After the mass: Bullet turns the acceleration into a force with the mass it has.
  if (useGravity) {
    // The flag decides whether the world sets its own gravity on the body when it is added, so it
    // must agree with the value set here.
    body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(ToBt(kGravity));
  } else {
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(btVector3(0, 0, 0));
  }
  // The raw values are kept, not the clamped ones, so that PreStep's comparison with the fields
  // settles even when a field is out of range.
  appliedMass_ = mass;
  appliedFriction_ = friction;
  appliedRestitution_ = restitution;
  appliedDrag_ = drag;
  appliedAngularDrag_ = angularDrag;
  appliedGravity_ = useGravity;
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (!body_) return;  // before Awake: the body is made that way
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  // Forces and moves requested under the old mode must not act under the new one.
  force_ = torque_ = glm::vec3(0.f);
  movePosition_.reset();
  moveRotation_.reset();
  if (!inWorld_) return;
  // Bullet keeps collision groups from when a body was added, so it goes out and back in.
  system_->world().removeRigidBody(body_.get());
  ApplyMassProps();
  // With both transforms equal, Bullet derives no velocity from an earlier move.
  body_->setInterpolationWorldTransform(body_->getWorldTransform());
  AddToWorld();
}

// ---- the step ----

void Rigidbody::SetBodyPose(glm::vec3 position, glm::quat rotation, bool teleport) {
  btTransform t = ToBt(position, rotation) * Offset(centerOfMass);
  body_->setWorldTransform(t);
  // A kinematic body's velocity comes from the move between these two; a teleport has none.
  if (teleport) body_->setInterpolationWorldTransform(t);
}

// Both local and world poses are kept: PreStep compares the local one for dynamic bodies and the
// world one for kinematic bodies.
void Rigidbody::RecordWritten() {
  GameObject* g = gameObject();
  writtenLocalPos_ = g->localPosition;
  writtenLocalRot_ = g->localRotation;
  writtenWorldPos_ = g->parent() ? g->position() : g->localPosition;
  writtenWorldRot_ = g->parent() ? g->rotation() : g->localRotation;
}

// Runs once per step, before the substeps. Settings are plain fields that code may change at any
// time, so they are compared with the last applied values here.
void Rigidbody::PreStep() {
  if (!inWorld_) return;
  if (centerOfMass != appliedCenterOfMass_) Rebuild();
  if (mass != appliedMass_ || drag != appliedDrag_ || angularDrag != appliedAngularDrag_ || useGravity != appliedGravity_ ||
      friction != appliedFriction_ || restitution != appliedRestitution_)
    ApplyMassProps();
  GameObject* g = gameObject();
  if (kinematic_) {
    // Kinematic bodies follow their object, wherever code (or a moving parent) put it.
    glm::vec3 p = g->parent() ? g->position() : g->localPosition;
    glm::quat q = g->parent() ? g->rotation() : g->localRotation;
    // Exact comparison works because the stored pose is a copy of what the object held, not a
    // value computed again.
    if (p != writtenWorldPos_ || q != writtenWorldRot_) {
      // Without kinematicMotion, or just after Teleport, the move gives the body no velocity to
      // pass on to what it touches.
      SetBodyPose(p, q, !kinematicMotion || teleport_);
      RecordWritten();
    }
    // If only a position or only a rotation was requested, the other part stays at the object's
    // own pose.
    if (movePosition_ || moveRotation_) SetBodyPose(movePosition_.value_or(p), moveRotation_.value_or(q), false);
  } else if (g->localPosition != writtenLocalPos_ || g->localRotation != writtenLocalRot_) {
    // Only the body's own local pose was compared, so a parent that moved does not count as a
    // teleport of a dynamic child.
    SetBodyPose(g->position(), g->rotation(), true);
    RecordWritten();
    body_->activate(true);
  }
  teleport_ = false;
  // Taken after a teleport has been recorded, so rendering blends from the new place and does not
  // streak across from the old one.
  prevPos_ = writtenWorldPos_;
  prevRot_ = writtenWorldRot_;
}

// Called for each substep, so a force acts over the whole step. A body with nothing to apply is
// not woken.
void Rigidbody::ApplyAccumulated() {
  if (kinematic_ || !inWorld_ || (force_ == glm::vec3(0.f) && torque_ == glm::vec3(0.f))) return;
  body_->applyCentralForce(ToBt(force_));
  body_->applyTorque(ToBt(torque_));
  body_->activate();
}

void Rigidbody::PostStep() {
  // Cleared even when the body is out of the world, so forces do not pile up until it returns.
  force_ = torque_ = glm::vec3(0.f);
  if (!inWorld_) return;
  GameObject* g = gameObject();
  if (kinematic_) {
    // The object stays the authority; only a requested move is written (as given, not
    // round-tripped through Bullet, so a resting kinematic body never drifts).
    if (!movePosition_ && !moveRotation_) return;
    if (movePosition_) g->SetPosition(*movePosition_);
    if (moveRotation_) g->SetRotation(*moveRotation_);
    movePosition_.reset();
    moveRotation_.reset();
  } else {
    // A sleeping body has not moved, so its object is left untouched.
    if (!body_->isActive()) return;
    const btTransform& t = body_->getWorldTransform();
    glm::quat q = glm::normalize(ToGlm(t.getRotation()));
    // Bullet's origin is the centre of mass, so the offset is taken off again: an origin at y = 1
    // with centerOfMass y = -0.3 puts an unrotated object at y = 1.3.
    g->SetPosition(ToGlm(t.getOrigin()) - q * centerOfMass);
    g->SetRotation(q);
  }
  RecordWritten();
}

// Blends the last two step poses and moves only interpolatedChild, so the object itself keeps the
// simulated pose.
void Rigidbody::SetRenderPose(float alpha) {
  renderPos_ = glm::mix(prevPos_, writtenWorldPos_, alpha);
  renderRot_ = glm::slerp(prevRot_, writtenWorldRot_, alpha);
  if (!interpolatedChild) return;
  // The child's offset is relative to the written pose. Going from x = 10 to x = 12 with alpha
  // 0.25 renders at 10.5, so an unrotated child sits at local x = -1.5.
  glm::quat inv = glm::inverse(writtenWorldRot_);
  interpolatedChild->localPosition = inv * (renderPos_ - writtenWorldPos_);
  interpolatedChild->localRotation = inv * renderRot_;
}

// ---- velocities and forces ----

glm::vec3 Rigidbody::velocity() const { return ToGlm(body_->getLinearVelocity()); }

void Rigidbody::SetVelocity(glm::vec3 v) {
  body_->setLinearVelocity(ToBt(v));
  // Setting zero does not wake a sleeping body, so code may do it every frame.
  if (v != glm::vec3(0.f)) body_->activate();
}

glm::vec3 Rigidbody::angularVelocity() const { return ToGlm(body_->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
  body_->setAngularVelocity(ToBt(w));
  if (w != glm::vec3(0.f)) body_->activate();
}

glm::vec3 Rigidbody::worldCenterOfMass() const { return ToGlm(body_->getCenterOfMassPosition()); }

// Bullet expects the point relative to the centre of mass, and adds the velocity due to spin at
// that distance.
glm::vec3 Rigidbody::GetPointVelocity(glm::vec3 p) const {
  return ToGlm(body_->getVelocityInLocalPoint(ToBt(p) - body_->getCenterOfMassPosition()));
}

// Force and Acceleration gather until the next step, while Impulse and VelocityChange alter the
// velocity at once. An acceleration of 2 on a mass of 1000 is stored as a force of 2000.
void Rigidbody::AddForce(glm::vec3 f, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * mass; break;
    // By the mass field rather than Bullet's, which is only set at the next step.
    case ForceMode::Impulse: if (mass > 0.f) SetVelocity(velocity() + f / mass); break;
    case ForceMode::VelocityChange: SetVelocity(velocity() + f); break;
  }
}

void Rigidbody::AddForceAtPosition(glm::vec3 f, glm::vec3 worldPoint, ForceMode mode) {
  if (kinematic_) return;
  // The lever from the centre of mass turns an off-centre force into torque; a force through the
  // centre adds none.
  glm::vec3 arm = worldPoint - worldCenterOfMass();
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      glm::vec3 force = mode == ForceMode::Force ? f : f * mass;
      force_ += force;
      torque_ += glm::cross(arm, force);
      break;
    }
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      body_->applyImpulse(ToBt(mode == ForceMode::Impulse ? f : f * mass), ToBt(arm));
      body_->activate();
      break;
  }
}

void Rigidbody::AddTorque(glm::vec3 t, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    // Bullet holds the inverse inertia, so it is inverted back to find the torque that gives this
    // angular acceleration.
    case ForceMode::Acceleration: torque_ += ToGlm(body_->getInvInertiaTensorWorld().inverse() * ToBt(t)); break;
    case ForceMode::Impulse:
      body_->applyTorqueImpulse(ToBt(t));
      body_->activate();
      break;
    case ForceMode::VelocityChange: SetAngularVelocity(angularVelocity() + t); break;
  }
}

// For a kinematic body the move waits for the next step, where it yields a velocity, and a later
// call replaces an earlier one. For a dynamic body the object moves now and PreStep treats it as a
// teleport.
void Rigidbody::MovePosition(glm::vec3 p) {
  if (kinematic_) movePosition_ = p;
  else gameObject()->SetPosition(p);
}

void Rigidbody::MoveRotation(glm::quat q) {
  if (kinematic_) moveRotation_ = q;
  else gameObject()->SetRotation(q);
}

void Rigidbody::Teleport(glm::vec3 p, glm::quat q) {
  gameObject()->SetPosition(p);
  gameObject()->SetRotation(q);
  SetVelocity(glm::vec3(0.f));
  SetAngularVelocity(glm::vec3(0.f));
  // Tells PreStep to give a kinematic body no velocity from the jump; requested moves are dropped
  // so they don't pull it back.
  teleport_ = true;
  movePosition_.reset();
  moveRotation_.reset();
}

// Forces already gathered are kept, and they wake the body again at the next substep.
void Rigidbody::Sleep() {
  if (kinematic_) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() { body_->activate(true); }

bool Rigidbody::IsSleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }

}  // namespace sc
