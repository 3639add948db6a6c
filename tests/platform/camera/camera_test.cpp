/*
 * Drives the chase camera and the orbit camera through a simulated world and checks where they
 * stand and what they look at. The chase tests put the player's car on a road, steer it with its
 * hold flags, step the world, and compare the camera with the car's drawn pose. The orbit tests
 * write touches and wheel movement into the global Input state and step a frame so that the camera
 * takes them in. In both, flags and input have to be set before the frames that should act on
 * them.
 */
#include "platform/camera/orbit_camera.h"
#include "platform/camera/player_camera.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sc {
namespace {

// Angle in degrees, from 0 to 180. Rounding can put the dot product of two parallel unit vectors
// just above 1, where acos gives NaN, hence the clamp. Neither vector may be zero, as it could not
// be normalized.
float Angle(glm::vec3 a, glm::vec3 b) { return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f))); }

// A road, the player's car on it (driven by the hold flags) and the main camera.
struct Chase {
  explicit Chase(double frameTime) : world(frameTime) {
    GameObject* road = GameObject::Create("Road");
    // Half the box's height of 1 below zero puts the road's surface at y = 0, where the car
    // spawns. Along z it reaches from 400 - 600 = -200 to 400 + 600 = 1000, so there is road under
    // the camera behind the car as well as ahead.
    road->localPosition = {0.f, -0.5f, 400.f};
    road->AddComponent<BoxCollider>()->size = {600.f, 1.f, 1200.f};
    car = VehiclePackage::SpawnCar("car_0", {0, 0, 0}, glm::quat(1, 0, 0, 0),
                                   {.registerAsPlayer = true, .engineRunning = true})
              ->GetComponent<VehicleController>();
    GameObject* g = GameObject::Create("MainCamera");
    g->tag = "MainCamera";
    camera = g->AddComponent<PlayerCamera>();
  }
  // The pose the car is drawn at, not the simulated one from gameObject()->position(). The two can
  // differ when a frame falls between physics steps, so camera offsets are measured from this one.
  glm::vec3 CarDrawn() const { return car->body().renderPosition(); }
  glm::vec3 Cam() const { return camera->gameObject()->position(); }
  glm::vec3 CamForward() const { return camera->gameObject()->forward(); }

  // Built before the constructor body runs, because the objects created there need a running
  // world. The two pointers below own nothing.
  testkit::World world;
  VehicleController* car;
  PlayerCamera* camera;
};

TEST(PlayerCameraTest, ChasesBehindAndAboveLookingAtTheCar) {
  Chase s(1.0 / 60.0);
  EXPECT_EQ(PlayerCamera::Active.get(), s.camera);
  s.car->holdFullThrottle = true;
  s.world.Seconds(4);
  glm::vec3 carFwd = s.car->gameObject()->forward();
  glm::vec3 offset = s.Cam() - s.CarDrawn();
  // The projection on the car's heading is negative behind it, so this asks for more than 5 m of
  // following distance whichever way the car points.
  EXPECT_LT(glm::dot(offset, carFwd), -5.f);
  EXPECT_GT(offset.y, 1.5f);
  EXPECT_LT(offset.y, 4.f);
  EXPECT_LT(Angle(s.CamForward(), s.CarDrawn() - s.Cam()), 15.f);
  EXPECT_GT(glm::dot(s.CamForward(), carFwd), 0.9f);  // and down the road

  // A turn: the camera swings round behind again.
  s.car->holdFullRightSteering = true;
  s.world.Seconds(1.2);
  s.car->holdFullRightSteering = false;
  s.world.Seconds(3);
  carFwd = s.car->gameObject()->forward();
  // Proves that the car really turned, by at least some 17 degrees off the road's z axis. Without
  // it the next check could pass on a straight drive.
  EXPECT_GT(std::fabs(carFwd.x), 0.3f);
  // The offset is normalized here, so this limits direction and not distance: the camera is within
  // about 32 degrees of straight behind, its height included.
  EXPECT_LT(glm::dot(glm::normalize(s.Cam() - s.CarDrawn()), carFwd), -0.85f);
}

TEST(PlayerCameraTest, SmoothingDoesNotDependOnTheFrameRate) {
  // Each call plays the same three seconds in a world of its own, so only the frame length
  // differs: about 45 frames per 1.5 s at 30 fps against 216 at 144 fps. It measures in the middle
  // of the turn, while the smoothing is still at work.
  auto offsetAfter = [](double frameTime) {
    Chase s(frameTime);
    s.car->holdFullThrottle = true;
    s.world.Seconds(1.5);
    s.car->holdFullRightSteering = true;
    s.world.Seconds(1.5);
    return s.Cam() - s.CarDrawn();
  };
  glm::vec3 slow = offsetAfter(1.0 / 30.0);
  glm::vec3 fast = offsetAfter(1.0 / 144.0);
  EXPECT_LT(glm::length(slow - fast), 0.25f);
}

TEST(PlayerCameraTest, MovesEvenlyWhenFramesAndStepsDontLineUp) {
  Chase s(1.0 / 90.0);  // one step in some frames, two in others
  s.car->holdFullThrottle = true;
  s.world.Seconds(6);
  // The 45 frames measured below last half a second. Coasting through them keeps acceleration from
  // adding to the spread.
  s.car->holdFullThrottle = false;
  std::vector<float> camera, body;
  glm::vec3 lastCam = s.Cam(), lastBody = s.car->gameObject()->position();
  for (int i = 0; i < 45; ++i) {
    s.world.Frames(1);
    camera.push_back(glm::length(s.Cam() - lastCam));
    body.push_back(glm::length(s.car->gameObject()->position() - lastBody));
    lastCam = s.Cam();
    lastBody = s.car->gameObject()->position();
  }
  // Largest movement in a frame over the smallest: 1 is perfectly even, and a body that moves one
  // step in some frames and two in others gives about 2. The list must not be empty.
  auto spread = [](const std::vector<float>& v) {
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi / *lo;
  };
  EXPECT_GT(spread(body), 1.8f);    // the simulated pose moves in uneven hops...
  EXPECT_LT(spread(camera), 1.15f);  // ...the camera follows the drawn pose
}

TEST(PlayerCameraTest, CinematicShotsFrameTheCar) {
  Chase s(1.0 / 60.0);
  s.world.Seconds(1);
  s.camera->SetMode("CINEMATIC");
  s.camera->SetCinematic(true);
  struct Expect {
    float ahead, side, up;  // signs of the camera's offset in the car's frame (0: don't care)
  } shots[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -1, 0}};
  // The shot number indexes the table above, so a new shot needs a row there too.
  for (int shot = 0; shot < PlayerCamera::kShotCount; ++shot) {
    // An assert, because once the camera and the table are out of step the remaining rows would be
    // checked against the wrong shots.
    ASSERT_EQ(s.camera->shot(), shot);
    s.world.Frames(10);
    glm::vec3 o = s.Cam() - s.CarDrawn();
    GameObject* car = s.car->gameObject();
    float ahead = glm::dot(o, car->forward()), side = glm::dot(o, car->right());
    if (shots[shot].ahead) {
      // Multiplying by the expected sign lets one comparison serve both directions: a side of -2
      // with an expected -1 gives 2, which passes.
      EXPECT_GT(ahead * shots[shot].ahead, 1.5f) << shot;
    }
    if (shots[shot].side) {
      EXPECT_GT(side * shots[shot].side, 1.5f) << shot;
    }
    if (shots[shot].up) {
      EXPECT_GT(o.y, 4.f) << shot;
    }
    EXPECT_LT(Angle(s.CamForward(), s.CarDrawn() - s.Cam()), 30.f) << shot;
    s.camera->NextShot();
  }
  EXPECT_EQ(s.camera->shot(), 0);  // round again

  s.camera->SetCinematic(false);
  s.camera->SetMode("TPS");
  s.world.Seconds(2);
  EXPECT_LT(glm::dot(s.Cam() - s.CarDrawn(), s.car->gameObject()->forward()), -5.f);
}

TEST(PlayerCameraTest, GameModesComeByNameWhileRegistered) {
  Chase s(1.0 / 60.0);
  // The mode only turns the camera and never moves it, which is why the position can be compared
  // exactly further down. It exists for as long as this registration is held.
  Registration finish = PlayerCamera::RegisterMode("Finish", [](PlayerCamera& cam, VehicleController& car, float) {
    cam.LookAt(cam.CarPosition(car));
  });
  s.car->holdFullThrottle = true;
  s.world.Seconds(2);
  s.camera->SetMode("Finish");
  s.camera->SetMode("Nowhere");  // refused
  EXPECT_EQ(s.camera->mode(), "Finish");
  glm::vec3 at = s.Cam();
  s.world.Seconds(2);
  EXPECT_EQ(s.Cam(), at);
  EXPECT_LT(Angle(s.CamForward(), s.CarDrawn() - s.Cam()), 0.5f);

  // Withdraws the mode while the camera is still in it.
  finish.Reset();
  glm::vec3 facing = s.CamForward();
  s.world.Seconds(0.5);  // left in a mode that went away, the camera holds still
  EXPECT_EQ(s.CamForward(), facing);
  s.camera->SetMode("TPS");
  s.camera->SetMode("Finish");  // refused now
  EXPECT_EQ(s.camera->mode(), "TPS");
}

TEST(PlayerCameraTest, AWreckIsWatchedNotTurnedWith) {
  Chase s(1.0 / 60.0);
  s.car->holdFullThrottle = true;
  s.world.Seconds(2);
  s.car->crashed = true;
  s.car->holdFullRightSteering = true;
  // Compass direction from the car to the camera. Height is dropped so that a camera rising or
  // sinking does not count as swinging round.
  auto bearing = [&] {
    glm::vec3 o = s.Cam() - s.CarDrawn();
    return glm::normalize(glm::vec3(o.x, 0.f, o.z));
  };
  // The reference is taken a few frames into the crash, so what is compared is the wreck's
  // behaviour and not the change into it.
  s.world.Frames(5);
  glm::vec3 before = bearing();
  glm::vec3 heading = s.car->gameObject()->forward();
  s.world.Seconds(2);
  EXPECT_GT(Angle(s.car->gameObject()->forward(), heading), 60.f);  // the wreck spun round...
  EXPECT_LT(Angle(bearing(), before), 5.f);                          // ...the camera did not
  EXPECT_LT(Angle(s.CamForward(), s.CarDrawn() - s.Cam()), 15.f);
}

// A trigger box just behind the parked car: a blocker keeps the chase camera in front of it,
// any other trigger is looked through.
TEST(PlayerCameraTest, KeepsOutOfBlockerTriggersOnly) {
  for (bool blocker : {true, false}) {
    SCOPED_TRACE(blocker ? "blocker" : "plain trigger");
    Chase s(1.0 / 60.0);
    GameObject* box = GameObject::Create("Hurdle");
    box->localPosition = {0.f, 2.f, -5.5f};
    // The layer is the only difference between the two runs; the collider is a trigger in both.
    if (blocker) box->layer = kCameraBlockerLayer;
    auto* trigger = box->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {8.f, 4.f, 2.f};  // z from -6.5 to -4.5, where the camera would stand
    s.world.Seconds(1.5);
    float z = s.Cam().z - s.CarDrawn().z;
    // The car stands at the origin facing +z, so z is minus the distance behind it. With a blocker
    // the camera stays on the near side of the face at -4.5 yet still behind the car; otherwise it
    // stands beyond -6, its usual distance.
    if (blocker) {
      EXPECT_GT(z, -4.5f);
      EXPECT_LT(z, -1.f);
    } else {
      EXPECT_LT(z, -6.f);
    }
    EXPECT_LT(Angle(s.CamForward(), s.CarDrawn() - s.Cam()), 15.f);
  }
}

class OrbitCameraTest : public ::testing::Test {
 protected:
  testkit::World world{1.0 / 60.0};
  OrbitCamera* orbit = nullptr;
  std::vector<std::pair<bool, bool>> told;
  bool overUI = false;
  // Declared after the world and the values their callbacks use, so they are destroyed first and
  // no callback outlives what it captured.
  Registration overUIRegistration, inputHook;

  void SetUp() override {
    GameObject* car = GameObject::Create("Exhibit");
    car->localPosition = {2, 0, 3};
    orbit = GameObject::Create("MenuCamera")->AddComponent<OrbitCamera>();
    orbit->target = car;
    inputHook = orbit->AddInputHook([this](bool took, bool ui) { told.emplace_back(took, ui); });
    overUIRegistration = OrbitCamera::RegisterPointerOverUI([this] { return overUI; });
  }
  void TearDown() override {
    Input::SetTouches({});
    Input::SetPointer({}, 0.f);
  }
  // One finger with a fixed id and position; only the delta and the phase vary, so the turns the
  // tests expect come from the delta alone.
  void Touch(TouchPhase phase, glm::vec2 delta = {}) { Input::SetTouches({{1, {400, 300}, delta, phase}}); }
  glm::vec3 Focus() const { return orbit->target->position() + orbit->targetOffset; }
};

TEST_F(OrbitCameraTest, DragTurnsAndZoomStaysInItsLimits) {
  world.Frames(1);
  float yaw = orbit->yaw, pitch = orbit->pitch;
  Touch(TouchPhase::Began);
  world.Frames(1);
  Touch(TouchPhase::Moved, {40, 8});
  world.Frames(1);
  EXPECT_FLOAT_EQ(orbit->yaw, yaw + 40 * orbit->orbitSpeed);
  EXPECT_FLOAT_EQ(orbit->pitch, pitch + 8 * orbit->orbitSpeed);
  // Far more than the pitch range, to show that it is cut off exactly at the limit.
  Touch(TouchPhase::Moved, {0, 10000});
  world.Frames(1);
  EXPECT_EQ(orbit->pitch, orbit->maxPitch);
  Touch(TouchPhase::Ended);
  world.Frames(1);
  Input::SetTouches({});
  Input::SetPointer({400, 300}, 50.f);  // wheel far in
  world.Frames(1);
  // The wheel value stays until it is set again, so it is zeroed before the pinch to keep it from
  // zooming in at the same time.
  Input::SetPointer({400, 300}, 0.f);
  EXPECT_EQ(orbit->distance, orbit->minDistance);
  // A pinch needs two frames: this one sets the starting gap of 600 px and the next has 200 px.
  // The deltas stay zero, so the zoom has to come from the positions.
  Input::SetTouches({{1, {100, 300}, {}, TouchPhase::Stationary}, {2, {700, 300}, {}, TouchPhase::Stationary}});
  world.Frames(1);
  Input::SetTouches({{1, {300, 300}, {}, TouchPhase::Moved}, {2, {500, 300}, {}, TouchPhase::Moved}});
  world.Frames(1);  // fingers 400 px closer: out by 8 m, up to the limit
  EXPECT_EQ(orbit->distance, orbit->maxDistance);

  Input::SetTouches({});
  world.Seconds(2);  // eased all the way
  // Yaw, pitch and distance change at once but the camera's pose eases towards them, so the pose
  // is checked only after the wait.
  glm::vec3 o = orbit->gameObject()->position() - Focus();
  EXPECT_NEAR(glm::length(o), orbit->maxDistance, 0.01f);
  EXPECT_NEAR(glm::degrees(std::asin(o.y / glm::length(o))), orbit->maxPitch, 0.1f);
  EXPECT_LT(Angle(orbit->gameObject()->forward(), -o), 0.1f);
}

TEST_F(OrbitCameraTest, TellsItsHooksAndLeavesUIDragsAlone) {
  world.Frames(1);
  told.clear();
  overUI = true;
  Touch(TouchPhase::Began);
  world.Frames(1);
  float yaw = orbit->yaw;
  Touch(TouchPhase::Moved, {50, 0});
  world.Frames(1);
  EXPECT_EQ(orbit->yaw, yaw);  // a slider drag, not an orbit
  Touch(TouchPhase::Ended);
  world.Frames(1);
  Input::SetTouches({});
  overUI = false;
  world.Frames(1);
  Touch(TouchPhase::Began);
  world.Frames(1);
  Touch(TouchPhase::Moved, {50, 0});
  world.Frames(1);
  Touch(TouchPhase::Ended);
  world.Frames(1);
  EXPECT_GT(orbit->yaw, yaw);
  using P = std::pair<bool, bool>;
  // One entry per frame since the clear: three frames of the drag over the UI, an idle one, then
  // the press and the move the camera took, and the release, which it did not.
  EXPECT_EQ(told, (std::vector<P>{{false, true}, {false, true}, {false, true}, {false, false},
                                  {true, false}, {true, false}, {false, false}}));

  told.clear();
  inputHook.Reset();  // as when the garage holding it goes
  world.Frames(2);
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace sc
