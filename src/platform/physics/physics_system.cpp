/*
 * Runs the Bullet world for the engine, turns its contacts into events and answers ray and sphere
 * queries. PhysicsStep first brings colliders and bodies up to date, then steps Bullet in equal
 * substeps, writes the poses back and compares the pairs touching now with those in touching_ to
 * find what to report. Bodies and colliders register themselves here, but colliders enter the
 * Bullet world at the next step, in Resolve. Queries share the layer masks and find the owner of a
 * hit through the user fields set on each Bullet object.
 */
#include "platform/physics/physics.h"

#include "platform/log/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

// Contact points closer than this count as touching (Bullet keeps points up to 2 cm apart).
constexpr float kTouchDistance = 0.01f;

// Events are gathered first and delivered later, so the objects are held by Ref and looked up
// again at delivery.
struct Event {
  enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
  Ref<GameObject> told, other;
  ContactInfo contact;
};

// Calls the handler on each enabled component of the told object. An exception is reported to the
// engine and does not keep the remaining components from being called.
void Deliver(const Event& e) {
  GameObject* g = e.told.get();
  GameObject* other = e.other.get();
  if (!g || !other || !g->activeInHierarchy()) return;
  // A handler may add or remove components, so the loop runs over its own list and checks each
  // entry again before use.
  std::vector<Ref<Component>> targets;
  for (const auto& c : g->components()) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      switch (e.kind) {
        case Event::TriggerEnter: c->OnTriggerEnter(*other); break;
        case Event::TriggerExit: c->OnTriggerExit(*other); break;
        case Event::CollisionEnter: c->OnCollisionEnter(*other, e.contact); break;
      }
    } catch (const std::exception& ex) {
      Engine::CallbackFailed(g->Path(), std::string("physics event: ") + ex.what());
    }
  }
}

}  // namespace

// The user pointer was stored as a Component*, so it must be read back as one before any cast down
// to Collider or Rigidbody.
GameObject* OwnerObject(const btCollisionObject* o) {
  auto* c = static_cast<Component*>(o->getUserPointer());
  if (!c) return nullptr;
  if (o->getUserIndex2() == kOwnerRigidbody) return c->gameObject();
  return &static_cast<Collider*>(c)->owner();
}

// Bullet's default pools (4096 contact manifolds and algorithms, 3.6 MB) dwarf a stunt course's
// few dozen contacts; past the pool it falls back to the heap, so a smaller one only saves memory.
btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

// Member order matters: the world is built from the four members above it, and as the last one it
// is destroyed first, while they still exist.
struct PhysicsSystem::Bullet {
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

PhysicsSystem& PhysicsSystem::Get() {
  Engine& e = Engine::Current();
  if (auto* s = e.GetSystem<PhysicsSystem>()) return *s;
  return *e.AddSystem<PhysicsSystem>();
}

PhysicsSystem::PhysicsSystem() : bullet_(std::make_unique<Bullet>()), world_(&bullet_->world) {
  world_->setGravity(ToBt(kGravity));
  // Static pieces never move, so only moving objects need their bounds refreshed.
  world_->setForceUpdateAllAabbs(false);
  simulatedTime_ = Time::time();
}

PhysicsSystem::~PhysicsSystem() = default;

// With a fixed step of 0.02 s, a game time of 1.03 s and steps done up to 1.02 s, this gives 0.5.
// The clamp holds the pose at the latest step rather than extrapolating past it.
float PhysicsSystem::interpolationAlpha() const {
  double a = (Time::time() - simulatedTime_) / Time::fixedDeltaTime();
  return static_cast<float>(std::clamp(a, 0.0, 1.0));
}

void PhysicsSystem::Input() {
  // The engine drops the backlog beyond one step when a frame hits its step cap; follow it.
  double lastFrameEnd = Time::time() - Time::deltaTime();
  // The factor just above 1 keeps rounding in the clock from being taken for a dropped backlog.
  if (lastFrameEnd - simulatedTime_ > Time::fixedDeltaTime() * 1.0001)
    simulatedTime_ = lastFrameEnd - Time::fixedDeltaTime();
  UpdateRenderPoses();
}

// The order matters: Resolve may rebuild bodies that PreStep then reads, and events go out last so
// that handlers see the poses of this step.
void PhysicsSystem::PhysicsStep(float dt) {
  Resolve();
  for (Rigidbody* b : bodies_) b->PreStep();
  for (Collider* t : triggers_) t->object_->setWorldTransform(t->WorldTransform());

  // A step of 0.02 s is 2.4 substeps long and becomes 3 of about 6.7 ms. The small subtraction
  // keeps a ratio such as 2.00001 from being rounded up to 3.
  int substeps = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-3f)));
  float sub = dt / static_cast<float>(substeps);
  for (int i = 0; i < substeps; ++i) {
    // Bullet clears applied forces at the end of stepSimulation, so they are applied again for
    // each substep. Zero as the second argument makes Bullet take one step of exactly the given
    // length, with no clock of its own.
    for (Rigidbody* b : bodies_) b->ApplyAccumulated();
    world_->stepSimulation(sub, 0, sub);
  }
  for (Rigidbody* b : bodies_) b->PostStep();
  simulatedTime_ += dt;
  UpdateRenderPoses();
  DeliverEvents();
}

void PhysicsSystem::UpdateRenderPoses() {
  float alpha = interpolationAlpha();
  for (Rigidbody* b : bodies_)
    if (b->interpolate) b->SetRenderPose(alpha);
}

// ---- membership ----

void PhysicsSystem::AddBody(Rigidbody* body) {
  // Sorted by depth, then by id. With parents first, PostStep writes a parent's pose before its
  // child's, so the child's world pose is set against a parent that has already moved.
  auto before = [](const Rigidbody* a, const Rigidbody* b) {
    return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->id_ < b->id_;
  };
  bodies_.insert(std::upper_bound(bodies_.begin(), bodies_.end(), body, before), body);
  // A new body may lie nearer to a collider than its present owner, so ownership is checked again
  // for all colliders.
  resolveAll_ = true;
}

void PhysicsSystem::RemoveBody(Rigidbody* body) {
  std::erase(bodies_, body);
  // Contacts of a body's colliders are recorded under the body's id, so they are dropped here and
  // not by the colliders.
  ForgetPairs(body->id_);
  resolveAll_ = true;
}

void PhysicsSystem::AddCollider(Collider* c) {
  colliders_.push_back(c);
  pending_.push_back(c);
}

void PhysicsSystem::RemoveCollider(Collider* c) {
  std::erase(colliders_, c);
  // A collider disabled before the next step never entered the world and must not be attached
  // then.
  std::erase(pending_, c);
}

// Forgotten pairs send no exit event, since exits come from touching_. If the two touch again,
// that counts as a new enter.
void PhysicsSystem::ForgetPairs(int id) {
  std::erase_if(touching_, [id](const auto& kv) { return kv.first.first == id || kv.first.second == id; });
}

void PhysicsSystem::Resolve() {
  // The full pass covers the pending colliders too, as they are also in colliders_. Those already
  // with the right owner are left alone.
  if (resolveAll_) {
    resolveAll_ = false;
    pending_.clear();
    for (Collider* c : colliders_) {
      if (c->attached_ && c->body_ == c->DesiredBody()) continue;
      c->Detach();
      c->Attach();
    }
  } else {
    auto pending = std::move(pending_);
    pending_.clear();
    for (Collider* c : pending) c->Attach();
  }
  // Done after all attaching, so a body that gained several colliders is rebuilt once.
  for (Rigidbody* b : bodies_)
    if (b->shapeDirty_) b->Rebuild();
}

// ---- events ----

void PhysicsSystem::DeliverEvents() {
  // Works in three passes: read Bullet's manifolds into the pairs touching now, compare these with
  // touching_, then deliver. The manifolds are those left by the last substep, so a touch that
  // begins and ends within earlier substeps is not seen.
  std::map<std::pair<int, int>, Pair> now;
  std::map<std::pair<int, int>, ContactInfo> contacts;
  btDispatcher* d = world_->getDispatcher();
  for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    int deepest = -1;
    float total = 0.f;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() >= kTouchDistance) continue;
      total += p.getAppliedImpulse();
      if (deepest < 0 || p.getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
    }
    // The manifold may hold only points that are near but not touching.
    if (deepest < 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    bool ta = IsTrigger(a), tb = IsTrigger(b);
    if (ta && tb) continue;
    // Bullet may list the two objects in either order. Putting the smaller id first gives a pair
    // one key: ids 7 and 3 become (3, 7).
    bool swapped = a->getUserIndex() > b->getUserIndex();
    if (swapped) std::swap(a, b);
    std::pair<int, int> key{a->getUserIndex(), b->getUserIndex()};

    const btManifoldPoint& p = m->getContactPoint(deepest);
    // A pair can have several manifolds, one per collider shape for instance. The first gives the
    // point and normal, and the impulses are summed: 3 and 2 report 5.
    auto [cit, fresh] = contacts.try_emplace(key);
    if (fresh) {
      cit->second.point = ToGlm(p.getPositionWorldOnB());
      cit->second.normal = ToGlm(p.m_normalWorldOnB) * (swapped ? -1.f : 1.f);  // on B, towards A
    }
    cit->second.impulse += total;

    if (now.contains(key)) continue;
    // A pair that goes on touching keeps the objects recorded when it began.
    if (auto it = touching_.find(key); it != touching_.end()) {
      now.emplace(key, it->second);
      continue;
    }
    Pair pair;
    pair.trigger = ta || tb;
    if (pair.trigger) {
      const btCollisionObject* t = ta ? a : b;
      const btCollisionObject* x = ta ? b : a;
      pair.a = static_cast<Collider*>(t->getUserPointer())->gameObject();
      pair.aOther = OwnerObject(x);
      pair.b = OwnerObject(x);
      pair.bOther = OwnerObject(t);
    } else {
      pair.a = OwnerObject(a);
      pair.aOther = OwnerObject(b);
      pair.b = pair.aOther;
      pair.bOther = pair.a;
    }
    now.emplace(key, std::move(pair));
  }

  std::vector<Event> events;
  // Only trigger pairs report an end; solid contacts that stop are dropped silently.
  for (const auto& [key, pair] : touching_)
    if (pair.trigger && !now.contains(key)) {
      events.push_back({Event::TriggerExit, pair.a, pair.aOther, {}});
      events.push_back({Event::TriggerExit, pair.b, pair.bOther, {}});
    }
  for (const auto& [key, pair] : now) {
    if (touching_.contains(key)) continue;
    if (pair.trigger) {
      events.push_back({Event::TriggerEnter, pair.a, pair.aOther, {}});
      events.push_back({Event::TriggerEnter, pair.b, pair.bOther, {}});
    } else {
      ContactInfo ci = contacts[key];
      events.push_back({Event::CollisionEnter, pair.a, pair.aOther, ci});
      // The normal points towards the object with the smaller id, which was told first. Flipped,
      // it points towards the second one, so each side gets a normal facing itself.
      ci.normal = -ci.normal;
      events.push_back({Event::CollisionEnter, pair.b, pair.bOther, ci});
    }
  }
  // Replaced before delivery because a handler may disable colliders or bodies, which edits
  // touching_ through ForgetPairs.
  touching_ = std::move(now);
  for (const Event& e : events) Deliver(e);
}

// ---- queries ----

SolidRay::SolidRay(const btVector3& from, const btVector3& to, int mask, const btCollisionObject* skip,
                   int triggers)
    : ClosestRayResultCallback(from, to), layerMask(mask), ignore(skip), triggerLayers(triggers) {}

// Does more than filter: boxes are also intersected here and the hit is stored directly in the
// callback. Returning true leaves the shape to Bullet's own cast.
bool SolidRay::needsCollision(btBroadphaseProxy* proxy) const {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (o == ignore) return false;
  // A solid object under a full mask needs no owner lookup, which is the common case.
  if (IsTrigger(o) || layerMask != kAllLayers) {
    GameObject* g = OwnerObject(o);
    if (!g || (layerMask & (1 << g->layer)) == 0) return false;
    if (IsTrigger(o) && (triggerLayers & (1 << g->layer)) == 0) return false;
  }
  if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;

  // Slabs in the box's frame. Bullet asks before it casts, so an exact hit is kept here and
  // Bullet is told to skip the box; later candidates are clipped by the closest fraction.
  const btTransform& t = o->getWorldTransform();
  btVector3 half = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
  // d spans the whole ray, so the slab values are fractions of its length. For a half width of 1
  // and a ray from x = -5 to x = 5, the slab is entered at 0.4 and left at 0.6.
  btVector3 a = t.invXform(m_rayFromWorld), d = t.invXform(m_rayToWorld) - a;
  float enter = 0.f, leave = 1.f;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces either misses the box or is not limited by them;
    // dividing by d would blow up.
    if (std::fabs(d[i]) < 1e-9f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) enter = t1, axis = i;
    leave = std::min(leave, t2);
    if (enter > leave) return false;
  }
  if (axis < 0 || enter >= m_closestHitFraction) return false;  // starts inside, or farther than a hit
  btVector3 n(0, 0, 0);
  // The normal belongs to the face entered last and points against the ray.
  n[axis] = d[axis] > 0 ? -1.f : 1.f;
  // Bullet declares this method const, yet the hit has to be recorded now.
  auto* self = const_cast<SolidRay*>(this);
  self->m_closestHitFraction = enter;
  self->m_collisionObject = o;
  self->m_hitNormalWorld = t.getBasis() * n;
  self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, enter);
  return false;
}

// The base class records the hit first; for a MeshCollider only the normal is then replaced. The
// fraction is returned unchanged, so which hit is closest does not depend on the smoothing.
btScalar SolidRay::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
  btScalar fraction = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  const btCollisionObject* o = result.m_collisionObject;
  if (!result.m_localShapeInfo || o->getUserIndex2() != kOwnerCollider || !o->getUserPointer()) return fraction;
  auto* mesh = dynamic_cast<const MeshCollider*>(static_cast<Component*>(o->getUserPointer()));
  if (!mesh) return fraction;
  const btTransform& t = o->getWorldTransform();
  // The transpose of a rotation is its inverse, so this takes the normal into the collider's
  // frame, where SurfaceNormal works.
  glm::vec3 face = ToGlm(t.getBasis().transpose() * m_hitNormalWorld);
  glm::vec3 n = mesh->SurfaceNormal(result.m_localShapeInfo->m_triangleIndex, ToGlm(t.invXform(m_hitPointWorld)), face);
  m_hitNormalWorld = t.getBasis() * ToBt(n);
  return fraction;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit, int layerMask,
                      int triggerLayers) {
  // The direction need not be unit length, but a zero one has no heading and counts as a miss. On
  // a miss, hit is left as it was.
  float len = glm::length(direction);
  if (len <= 0.f || maxDistance <= 0.f) return false;
  glm::vec3 dir = direction / len;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);

  SolidRay cb(from, to, layerMask, nullptr, triggerLayers);
  PhysicsSystem::Get().world().rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
  // The fraction is of the full ray: 0.25 of a 40 m ray is 10 m.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.gameObject = OwnerObject(cb.m_collisionObject);
  hit.rigidbody = cb.m_collisionObject->getUserIndex2() == kOwnerRigidbody
                      ? static_cast<Rigidbody*>(static_cast<Component*>(cb.m_collisionObject->getUserPointer()))
                      : nullptr;
  return true;
}

namespace {

// Stops at the first contact that reaches into the sphere, on objects the masks let through.
struct SphereOverlap : btCollisionWorld::ContactResultCallback {
  SphereOverlap(int layers, int triggers) : layerMask(layers), triggerLayers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // One overlap answers the question, so the remaining objects are refused.
    if (hit) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!IsTrigger(o) && layerMask == kAllLayers) return true;
    GameObject* g = OwnerObject(o);
    if (!g || (layerMask & (1 << g->layer)) == 0) return false;
    return !IsTrigger(o) || (triggerLayers & (1 << g->layer)) != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                           int, int) override {
    // A negative distance means penetration; a surface that just touches the sphere does not
    // count.
    if (cp.getDistance() < 0.f) hit = true;
    return 0.f;
  }
  int layerMask, triggerLayers;
  bool hit = false;
};

}  // namespace

// The probe is a temporary object that is never added to the world, so the query leaves no
// contacts or events behind.
bool Physics::CheckSphere(glm::vec3 centre, float radius, int layerMask, int triggerLayers) {
  if (radius <= 0.f) return false;
  btSphereShape shape(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  SphereOverlap cb(layerMask, triggerLayers);
  PhysicsSystem::Get().world().contactTest(&probe, cb);
  return cb.hit;
}

}  // namespace sc
