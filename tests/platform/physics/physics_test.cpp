/*
 * Builds small scenes of bodies, colliders and triggers, steps them, and compares poses,
 * velocities, events and query results with values worked out by hand. Most tests share a fixture
 * whose world advances 1/60 s a frame while physics steps last 1/120 s, so a frame normally holds
 * two steps. The fixture supplies a static ground with its top at y = 0 and simple box bodies, and
 * EventLog records the callbacks an object receives. Scenes run at least one frame before they are
 * queried. The determinism test stands outside the fixture because it needs two worlds in turn.
 */
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "testkit/testkit.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sc {
namespace {

// The engine's float step is a hair longer than 1/120 s, so a second of frames may hold one
// step fewer; velocities are compared to within that step.
constexpr float kOneStepOfGravity = -kGravity.y / 120.f + 1e-4f;

// Records every physics event its object receives as "Kind:otherName".
struct EventLog : Component {
  std::vector<std::string> events;
  // Gets one entry per "hit:" event, in the same order. Trigger events add none, so an index here
  // need not match one in events.
  std::vector<ContactInfo> contacts;
  void OnTriggerEnter(GameObject& o) override { events.push_back("enter:" + o.name); }
  void OnTriggerExit(GameObject& o) override { events.push_back("exit:" + o.name); }
  void OnCollisionEnter(GameObject& o, const ContactInfo& contact) override {
    events.push_back("hit:" + o.name);
    contacts.push_back(contact);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  testkit::World world{1.0 / 60.0};

  // A box 1 high centred at y = -0.5 puts the walking surface at y = 0, which the expected heights
  // below count from. It has no Rigidbody, so it stays put.
  GameObject* Ground(glm::vec3 size = {40, 1, 40}, glm::vec3 pos = {0, -0.5f, 0}) {
    GameObject* g = GameObject::Create("Ground");
    g->localPosition = pos;
    g->AddComponent<BoxCollider>()->size = size;
    return g;
  }
  // The position is the centre, so a unit box on the default ground rests at y = 0.5. Mass and
  // size are set before the next frame runs.
  Rigidbody* Box(const std::string& name, glm::vec3 pos, float mass = 10.f, glm::vec3 size = glm::vec3(1.f)) {
    GameObject* g = GameObject::Create(name);
    g->localPosition = pos;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = mass;
    g->AddComponent<BoxCollider>()->size = size;
    return rb;
  }
};

TEST_F(PhysicsTest, BoxFallsAndRestsOnTheGround) {
  Ground();
  Rigidbody* box = Box("Box", {0, 3, 0});
  world.Seconds(3);
  EXPECT_NEAR(box->gameObject()->position().y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(box->velocity()), 0.05f);
}

// The position check is looser than the velocity check: stepping in time only approximates the
// closed formula, and the second may also be one step short.
TEST_F(PhysicsTest, FreeFallFollowsGravity) {
  Rigidbody* box = Box("Box", {0, 100, 0});
  world.Seconds(1);
  float t = 1.f;
  EXPECT_NEAR(box->velocity().y, kGravity.y * t, kOneStepOfGravity);
  EXPECT_NEAR(box->gameObject()->position().y, 100.f + 0.5f * kGravity.y * t * t, 0.1f);
}

// On 4 kg the impulse (8, 0, -2) adds (2, 0, -0.5) to the velocity, while VelocityChange adds its
// vector whatever the mass. Both are read back without a frame in between, so they must act at
// once. The final momentum is 4 kg * 4 m/s = 16.
TEST_F(PhysicsTest, ImpulseChangesMomentumByExactlyTheImpulse) {
  Rigidbody* box = Box("Box", {0, 0, 0}, 4.f);
  box->useGravity = false;
  world.Frames(1);
  box->SetVelocity({1, 0, 0});
  box->AddForce({8, 0, -2}, ForceMode::Impulse);
  EXPECT_EQ(box->velocity(), glm::vec3(3, 0, -0.5f));
  box->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  EXPECT_EQ(box->velocity(), glm::vec3(4, 0, -0.5f));
  world.Frames(6);  // no force, no drag: momentum kept across steps
  EXPECT_NEAR(box->mass * box->velocity().x, 16.f, 1e-4f);
}

// 120 N on 2 kg is 60 m/s², and over one step of 1/120 s that gives 0.5 m/s. Acceleration mode
// skips the division by mass, so 60 gives the same. A push that lasted both steps of the frame
// would give 1.0.
TEST_F(PhysicsTest, ForceAndAccelerationActOverOneStep) {
  Rigidbody* a = Box("A", {0, 0, 0}, 2.f);
  Rigidbody* b = Box("B", {10, 0, 0}, 2.f);
  a->useGravity = b->useGravity = false;
  world.Frames(1);
  a->AddForce({120, 0, 0}, ForceMode::Force);  // 120 N for 1/120 s on 2 kg
  b->AddForce({60, 0, 0}, ForceMode::Acceleration);
  world.Frames(1);  // two steps: the force only lasts the first
  EXPECT_NEAR(a->velocity().x, 0.5f, 1e-4f);
  EXPECT_NEAR(b->velocity().x, 0.5f, 1e-4f);
}

// The pose is compared exactly, since even a tiny drift while frozen is a failure. The impulse
// given while kinematic must be dropped, not saved up: freed, the body has zero velocity and then
// gains just the two steps of gravity in one frame.
TEST_F(PhysicsTest, FrozenBodyStaysExactlyInPlaceAndStartsFromRestWhenFreed) {
  Rigidbody* box = Box("Box", {0, 50, 0});
  world.Seconds(0.5);
  glm::vec3 at = box->gameObject()->position();
  glm::quat rot = box->gameObject()->rotation();
  box->SetKinematic(true);
  box->AddForce({0, 1000, 0}, ForceMode::Impulse);  // ignored
  world.Seconds(1);
  EXPECT_EQ(box->gameObject()->position(), at);
  EXPECT_EQ(box->gameObject()->rotation(), rot);
  box->SetKinematic(false);
  EXPECT_EQ(box->velocity(), glm::vec3(0.f));
  world.Frames(1);
  EXPECT_LT(box->gameObject()->position().y, at.y);
  EXPECT_NEAR(box->velocity().y, kGravity.y * 2.f / 120.f, 1e-4f);
}

// The two ways of moving a body differ: SetPosition on its object keeps the velocity, so the fall
// goes on from the new place, while Teleport also clears it.
TEST_F(PhysicsTest, MovedByCodeTakesTheNewPose) {
  Rigidbody* box = Box("Box", {0, 50, 0});
  world.Seconds(0.5);
  glm::vec3 v = box->velocity();
  box->gameObject()->SetPosition({5, 80, 0});  // keeps falling from there
  world.Frames(1);
  EXPECT_NEAR(box->gameObject()->position().x, 5.f, 1e-5f);
  EXPECT_GT(box->gameObject()->position().y, 79.f);
  EXPECT_LT(box->velocity().y, v.y);
  box->Teleport({-5, 20, 0}, glm::angleAxis(1.f, glm::vec3(0, 1, 0)));
  EXPECT_EQ(box->velocity(), glm::vec3(0.f));
  world.Frames(1);
  EXPECT_NEAR(box->gameObject()->position().y, 20.f, 0.01f);
  // Two unit quaternions whose dot product is 1 are the same rotation.
  EXPECT_NEAR(glm::dot(box->gameObject()->rotation(), glm::angleAxis(1.f, glm::vec3(0, 1, 0))), 1.f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodyPushesWhatIsInItsWay) {
  Ground();
  Rigidbody* pusher = Box("Pusher", {-2, 0.5f, 0}, 1.f, {1, 1, 3});
  pusher->SetKinematic(true);
  Rigidbody* box = Box("Box", {0, 0.5f, 0});
  // Lets the box settle before the pusher starts, so movement seen later comes from the push.
  world.Frames(30);
  for (int i = 1; i <= 120; ++i) {
    // Targets are worked out from the start, not added up, so rounding does not build: the last is
    // -2 + 120 * 0.02 = 0.4. The pusher's front face starts 1 m from the box and reaches it after
    // about 50 frames.
    pusher->MovePosition({-2 + i * 0.02f, 0.5f, 0});
    world.Frames(1);
  }
  EXPECT_NEAR(pusher->gameObject()->position().x, 0.4f, 1e-4f);
  EXPECT_GT(box->gameObject()->position().x, 1.f);
}

// The lower box is centred 0.5 below the root and is 1 high, so its bottom is 1 below the root and
// the root rests at y = 1. The centre of mass, 0.5 below the root, is then at 0.5. The last check
// wants the body still upright.
TEST_F(PhysicsTest, ChildCollidersFormOneBodyWithItsCentreOfMass) {
  Ground();
  GameObject* root = GameObject::Create("Body");
  root->localPosition = {0, 2, 0};
  auto* rb = root->AddComponent<Rigidbody>();
  rb->mass = 20;
  rb->centerOfMass = {0, -0.5f, 0};
  GameObject* lower = GameObject::Create("Lower", root);
  lower->localPosition = {0, -0.5f, 0};
  lower->AddComponent<BoxCollider>()->size = {2, 1, 2};
  GameObject* upper = GameObject::Create("Upper", root);
  upper->localPosition = {0, 0.5f, 0};
  upper->AddComponent<BoxCollider>()->size = {1, 1, 1};
  world.Seconds(3);
  EXPECT_NEAR(root->position().y, 1.f, 0.02f);  // the lower box rests on the ground
  EXPECT_NEAR(rb->worldCenterOfMass().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::dot(root->rotation(), glm::quat(1, 0, 0, 0)), 1.f, 1e-4f);
}

// The gate spans z = 9 to 11. At 10 m/s for 1.5 s the car goes from 0 to about 15 and then back,
// two full passes. The collider sits on the child "Shell", yet the gate must be told of "Car", the
// object with the body. Comparing whole lists also catches repeated or misordered events.
TEST_F(PhysicsTest, TriggerReportsOneEntryAndOneExitPerPassToBothSides) {
  GameObject* gate = GameObject::Create("Gate");
  gate->tag = "checkpoint";
  gate->localPosition = {0, 0, 10};
  auto* volume = gate->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {4, 4, 2};
  auto* gateLog = gate->AddComponent<EventLog>();

  GameObject* car = GameObject::Create("Car");
  car->tag = "Player";
  auto* rb = car->AddComponent<Rigidbody>();
  rb->useGravity = false;
  auto* carLog = car->AddComponent<EventLog>();
  GameObject* shell = GameObject::Create("Shell", car);  // the collider is a child of the body
  shell->AddComponent<BoxCollider>();

  world.Frames(1);
  rb->SetVelocity({0, 0, 10});
  world.Seconds(1.5);
  rb->SetVelocity({0, 0, -10});  // and back through
  world.Seconds(1.5);
  EXPECT_EQ(gateLog->events, (std::vector<std::string>{"enter:Car", "exit:Car", "enter:Car", "exit:Car"}));
  EXPECT_EQ(carLog->events, (std::vector<std::string>{"enter:Gate", "exit:Gate", "enter:Gate", "exit:Gate"}));
  EXPECT_LT(car->position().z, 1.f);
}

// Switching a body to kinematic and back may change how the physics engine holds it; the zone must
// see neither an exit nor a second entry from that.
TEST_F(PhysicsTest, FrozenBodyInsideATriggerDoesNotLeaveIt) {
  GameObject* zone = GameObject::Create("Zone");
  auto* volume = zone->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {10, 10, 10};
  auto* log = zone->AddComponent<EventLog>();
  Rigidbody* box = Box("Box", {0, 0, 0});
  box->useGravity = false;
  world.Frames(2);
  box->SetKinematic(true);
  world.Frames(10);
  box->SetKinematic(false);
  world.Frames(10);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Box"}));
}

TEST_F(PhysicsTest, HiddenTriggerSendsNothingMore) {
  GameObject* gate = GameObject::Create("Gate");
  auto* volume = gate->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {4, 4, 2};
  Rigidbody* box = Box("Box", {0, 0, -3});
  box->useGravity = false;
  auto* log = box->gameObject()->AddComponent<EventLog>();
  world.Frames(1);
  box->SetVelocity({0, 0, 6});
  // The box's front starts 1.5 m from the gate's face and moves at 6 m/s, so entry comes after
  // about 0.25 s.
  ASSERT_TRUE(world.Until([&] { return !log->events.empty(); }, 120));
  gate->SetActive(false);
  world.Seconds(2);
  // In the 2 s the gate was hidden the box moved about 12 m. Neither hiding the gate nor showing
  // it again may send an exit.
  gate->SetActive(true);  // the box is long gone
  world.Frames(2);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Gate"}));
}

// The box lies on the ground for much of the 2 s, but only the first touch is reported. Each side
// gets the normal that points towards itself, so the two have opposite signs.
TEST_F(PhysicsTest, CollisionEnterOnFirstContactWithTheContact) {
  GameObject* ground = Ground();
  auto* groundLog = ground->AddComponent<EventLog>();
  Rigidbody* box = Box("Box", {0, 2, 0});
  auto* boxLog = box->gameObject()->AddComponent<EventLog>();
  world.Seconds(2);
  // Stops the test here on a mismatch, because contacts[0] is read below.
  ASSERT_EQ(boxLog->events, (std::vector<std::string>{"hit:Ground"}));
  ASSERT_EQ(groundLog->events, (std::vector<std::string>{"hit:Box"}));
  EXPECT_NEAR(boxLog->contacts[0].normal.y, 1.f, 1e-3f);  // pushed up, away from the ground
  EXPECT_NEAR(groundLog->contacts[0].normal.y, -1.f, 1e-3f);
  EXPECT_NEAR(boxLog->contacts[0].point.y, 0.f, 0.05f);
  EXPECT_GT(boxLog->contacts[0].impulse, 0.f);
}

TEST_F(PhysicsTest, TimeScaleSlowsAndStopsTheWorld) {
  Rigidbody* box = Box("Box", {0, 100, 0});
  world.Frames(1);
  glm::vec3 at = box->gameObject()->position();
  glm::vec3 v = box->velocity();
  Time::SetTimeScale(0.f);
  world.Seconds(1);
  EXPECT_EQ(box->gameObject()->position(), at);
  EXPECT_EQ(box->velocity(), v);

  Time::SetTimeScale(0.1f);
  world.Seconds(2);  // 0.2 s of game time
  EXPECT_NEAR(box->velocity().y - v.y, kGravity.y * 0.2f, kOneStepOfGravity);
  // The scale is set through a static call, so it is put back to 1 for whatever runs next.
  Time::SetTimeScale(1.f);
}

TEST_F(PhysicsTest, RaycastFindsTheClosestSolidHitInTheLayerMask) {
  Ground();
  GameObject* gate = GameObject::Create("Gate");
  gate->localPosition = {0, 2, 0};
  auto* volume = gate->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {4, 1, 4};
  Rigidbody* box = Box("Box", {3, 0.5f, 0});
  box->gameObject()->layer = 8;
  world.Frames(1);

  RaycastHit hit;
  // The direction has length 2, yet the expected distance is 10: distances are in world units, not
  // multiples of the direction vector.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -2, 0}, 20.f, hit));  // through the trigger
  EXPECT_EQ(hit.gameObject->name, "Ground");
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 10.f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);

  ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, 20.f, hit));
  EXPECT_EQ(hit.rigidbody, box);
  EXPECT_NEAR(hit.point.y, 1.f, 0.05f);
  // The mask has a bit for each layer that may be hit. Clearing bit 8 hides the box, and the same
  // ray goes on to the ground.
  ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, 20.f, hit, ~(1 << 8)));
  EXPECT_EQ(hit.gameObject->name, "Ground");
  // Starts at y = 10 and ends at y = 5, short of the ground and of the trigger.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 5.f, hit));
}

// Spheres inside or touching boxes and meshes overlap them; a long box counts along its length;
// triggers and masked layers are passed by as rays pass them.
TEST_F(PhysicsTest, CheckSphereFindsWhatReachesIntoIt) {
  Ground({12, 1, 4000});
  GameObject* wall = GameObject::Create("Wall");
  auto* mesh = wall->AddComponent<MeshCollider>();
  mesh->vertices = {{10, 0, -5}, {10, 0, 5}, {10, 10, 5}, {10, 10, -5}};
  mesh->indices = {0, 1, 2, 0, 2, 3};
  GameObject* gate = GameObject::Create("Gate");
  gate->localPosition = {0, 5, 0};
  gate->layer = 9;
  auto* volume = gate->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {2, 2, 2};
  // The ground is 12 wide, so it ends at x = 6 and x = -6. Crate and wall stand beyond it, and
  // each case near them can touch only that one thing. With no ground below, the crate falls, but
  // just for the single frame that runs.
  Box("Crate", {-20, 0.5f, 0})->gameObject()->layer = 8;
  world.Frames(1);
  // The field layers masks what may be hit; triggers masks the layers whose triggers count as
  // well, 0 for none.
  struct Case {
    glm::vec3 at;
    float radius;
    int layers, triggers;
    bool hit;
  } cases[] = {
      {{0, 0.15f, 0}, 0.2f, kAllLayers, 0, true},       // into the ground
      {{0, 0.25f, 0}, 0.2f, kAllLayers, 0, false},      // just above it
      {{0, -0.5f, 0}, 0.2f, kAllLayers, 0, true},       // wholly inside the box
      {{4, 0.1f, 1900}, 0.2f, kAllLayers, 0, true},     // near the end of a long one
      {{9.9f, 5, 0}, 0.2f, kAllLayers, 0, true},        // through the wall's face
      {{9.7f, 5, 0}, 0.2f, kAllLayers, 0, false},
      {{0, 5, 0}, 0.2f, kAllLayers, 0, false},          // inside the trigger
      {{0, 5, 0}, 0.2f, kAllLayers, 1 << 9, true},      // ...a blocker when its layer is asked for
      {{-20, 0.5f, 0}, 0.2f, kAllLayers, 0, true},      // a body
      {{-20, 1.1f, 0}, 0.2f, kAllLayers, 0, true},      // its top
      {{-20, 1.1f, 0}, 0.2f, ~(1 << 8), 0, false},      // ...off its layer
  };
  // The near misses differ by little: with radius 0.2 a centre at y = 0.15 reaches 0.05 into the
  // ground and one at 0.25 stays 0.05 above it. Likewise x = 9.9 crosses the wall at 10 and 9.7
  // does not.
  for (const Case& c : cases)
    EXPECT_EQ(Physics::CheckSphere(c.at, c.radius, c.layers, c.triggers), c.hit)
        << c.at.x << ", " << c.at.y << ", " << c.at.z;
}

// Wheels ride on rays: a long track piece must not lose them anywhere along its length.
TEST_F(PhysicsTest, RaysHitLongTurnedPiecesExactly) {
  glm::quat turn = glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0));
  for (float length : {20.f, 400.f, 4000.f}) {
    GameObject* piece = GameObject::Create("Piece");
    piece->localPosition = {0, -0.5f, 0};
    piece->localRotation = turn;
    piece->AddComponent<BoxCollider>()->size = {12, 1, length};
    world.Frames(1);
    int misses = 0;
    float worst = 0.f;
    // Goes along the piece 0.5 m inside its long edge, from 1 m off one end to 1 m off the other.
    // The spacing grows with the length: about 0.2 m for 20 m and 39.6 m for 4000 m, so each
    // length gets roughly a hundred rays. Each starts 0.4 m above the top, which is the distance
    // expected.
    for (float along = -length / 2 + 1; along < length / 2 - 1; along += length / 101.f) {
      glm::vec3 from = turn * glm::vec3(5.5f, 0.f, along) + glm::vec3(0, 0.4f, 0);
      RaycastHit hit;
      if (!Physics::Raycast(from, {0, -1, 0}, 0.7f, hit)) ++misses;
      else worst = std::max(worst, std::fabs(hit.distance - 0.4f));
    }
    EXPECT_EQ(misses, 0) << length;
    EXPECT_LT(worst, 1e-4f) << length;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, -0.5f, 0}, {0, -1, 0}, 5.f, hit)) << length;  // from inside
    Destroy(piece);
    // The next piece goes in the same place, so a frame runs after Destroy to let this one go
    // first.
    world.Frames(1);
  }
}

// Each shape is sized differently to show which measure decides its height: the ball rests at its
// radius 0.3, the upright cylinder at half its height, 0.2. The pyramid's base is at local y = 0,
// so its origin comes to rest at ground level even at scale 2.
TEST_F(PhysicsTest, ShapesRestAtTheirSize) {
  Ground();
  GameObject* ball = GameObject::Create("Ball");
  ball->localPosition = {-4, 2, 0};
  ball->AddComponent<Rigidbody>();
  ball->AddComponent<SphereCollider>()->radius = 0.3f;
  GameObject* drum = GameObject::Create("Drum");
  drum->localPosition = {0, 2, 0};
  drum->AddComponent<Rigidbody>();
  auto* cyl = drum->AddComponent<CylinderCollider>();
  cyl->radius = 0.5f;
  cyl->height = 0.4f;
  GameObject* hull = GameObject::Create("Hull");
  hull->localPosition = {4, 2, 0};
  hull->localScale = glm::vec3(2.f);
  hull->AddComponent<Rigidbody>();
  hull->AddComponent<ConvexHullCollider>()->points = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f},
                                                      {0.5f, 0, 0.5f}, {0, 0.5f, 0}};  // a pyramid
  world.Seconds(3);
  EXPECT_NEAR(ball->position().y, 0.3f, 0.02f);
  EXPECT_NEAR(drum->position().y, 0.2f, 0.02f);
  EXPECT_NEAR(hull->position().y, 0.f, 0.05f);
}

TEST_F(PhysicsTest, MeshColliderCarriesBodies) {
  GameObject* ramp = GameObject::Create("Ramp");
  auto* mesh = ramp->AddComponent<MeshCollider>();
  mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // The winding makes (b - a) x (c - a) point up for both triangles, towards the falling box.
  mesh->indices = {0, 2, 1, 0, 3, 2};
  Rigidbody* box = Box("Box", {0, 2, 0});
  world.Seconds(2);
  EXPECT_NEAR(box->gameObject()->position().y, 0.5f, 0.03f);
}

// A curved road is drawn and solid in flat faces; a ray reports the normal of the surface they
// stand for, blended across the face, so a wheel rolling over it meets no step at each edge.
// Under a squashing scale that surface is an ellipse; without normals a ray gets the face's.
TEST_F(PhysicsTest, RaysOnAMeshWithNormalsMeetItsSmoothSurface) {
  constexpr int kFaces = 24;  // around a tube of radius 1 along Z
  // Each of the 24 faces spans 15 degrees, so on a round tube a flat normal is up to 7.5 degrees
  // off at a face's edge. The row without normals must show an error of that order, which proves
  // that the small error in the other row comes from the blending.
  struct Case {
    bool normals;
    float least, most;  // degrees from the smooth surface's normal, at worst
  } cases[] = {{true, 0.f, 1.5f}, {false, 6.f, 15.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normals ? "with normals" : "without");
    GameObject* tube = GameObject::Create("Tube");
    tube->localScale = {2.f, 1.f, 1.f};
    auto* mesh = tube->AddComponent<MeshCollider>();
    // Runs to kFaces inclusive, so the last pair of vertices repeats the first and closes the
    // tube: 25 pairs, 24 faces.
    for (int i = 0; i <= kFaces; ++i) {
      float a = glm::two_pi<float>() * static_cast<float>(i) / kFaces;
      glm::vec3 out(std::cos(a), std::sin(a), 0.f);
      for (float z : {-5.f, 5.f}) {
        mesh->vertices.push_back(out + glm::vec3(0.f, 0.f, z));
        if (c.normals) mesh->normals.push_back(-out);  // the inside faces the axis
      }
      if (i == 0) continue;
      // Index of the previous pair's first vertex. After the second pair there are 4 vertices, so
      // v = 0 and the two triangles use 0 to 3.
      uint32_t v = static_cast<uint32_t>(mesh->vertices.size()) - 4;
      mesh->indices.insert(mesh->indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
    }
    world.Frames(1);
    float worst = 0.f;
    // A step of 7 degrees does not fit the 15-degree faces, so the 51 rays land at varied places
    // across them.
    for (int deg = 3; deg < 360; deg += 7) {
      float a = glm::radians(static_cast<float>(deg));
      glm::vec3 dir(std::cos(a), std::sin(a), 0.f);
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({0.f, 0.f, 1.f}, dir, 5.f, hit)) << deg;
      // The gradient of the ellipse is (x/2, 2y), which points along (x/4, y).
      glm::vec3 smooth = -glm::normalize(glm::vec3(hit.point.x / 4.f, hit.point.y, 0.f));  // x²/4 + y² = 1, inwards
      // Without the clamp a dot product rounded just above 1 would make acos return NaN, and
      // std::max would then keep the old worst and hide it.
      float off = glm::degrees(std::acos(std::clamp(glm::dot(hit.normal, smooth), -1.f, 1.f)));
      worst = std::max(worst, off);
    }
    EXPECT_GE(worst, c.least);
    EXPECT_LT(worst, c.most);
    Destroy(tube);
    world.Frames(1);
  }
}

TEST_F(PhysicsTest, InterpolatedPoseLiesBetweenSteps) {
  // Frames of 1/90 s over steps of 1/120 s hold 1.33 steps on average, so the drawn pose has to
  // fall between two steps. At most one step behind means within 0.1 m of the body.
  world.frameTime = 1.0 / 90.0;  // steps don't line up with frames
  Rigidbody* box = Box("Box", {0, 0, 0});
  box->useGravity = false;
  box->interpolate = true;
  GameObject* visual = GameObject::Create("Visual", box->gameObject());
  box->interpolatedChild = visual;
  world.Frames(1);
  box->SetVelocity({12, 0, 0});  // 0.1 m per step
  for (int i = 0; i < 20; ++i) {
    world.Frames(1);
    float x = box->gameObject()->position().x;
    float drawn = visual->position().x;
    EXPECT_LE(drawn, x + 1e-5f);
    EXPECT_GE(drawn, x - 0.1f - 1e-5f);
    EXPECT_NEAR(box->renderPosition().x, drawn, 1e-5f);
  }
}

// Its own engines, one after the other.
TEST(PhysicsDeterminism, SameInputsGiveTheSameResult) {
  // The world is local to the lambda, so the first engine is gone before the second starts.
  auto run = [] {
    testkit::World w;
    GameObject* g = GameObject::Create("Ground");
    g->localPosition = {0, -0.5f, 0};
    g->AddComponent<BoxCollider>()->size = {40, 1, 40};
    std::vector<Rigidbody*> boxes;
    // A leaning tower: each box is 1.1 m higher, further aside and turned 0.3 rad more than the
    // one below. It topples into many contacts, where a small difference between runs would grow
    // and show.
    for (int i = 0; i < 6; ++i) {
      GameObject* b = GameObject::Create("B");
      b->localPosition = {0.3f * i, 1.f + 1.1f * i, 0.1f * i};
      b->localRotation = glm::angleAxis(0.3f * i, glm::normalize(glm::vec3(1, 1, 0)));
      boxes.push_back(b->AddComponent<Rigidbody>());
      b->AddComponent<BoxCollider>();
    }
    w.Seconds(2);
    // Positions are copied out as plain floats because the bodies do not outlive the world.
    std::vector<float> out;
    for (Rigidbody* b : boxes) {
      glm::vec3 p = b->gameObject()->position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  std::vector<float> first = run();
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace sc
