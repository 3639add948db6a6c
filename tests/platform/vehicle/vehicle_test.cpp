#include "platform/audio/source/audio_source.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace sc {
namespace {

constexpr std::string_view kTest = "test";

// Heading in radians from the forward vector laid flat on the ground: 0 along +Z, positive towards
// +X, so a car facing +X gives about 1.57.
float Yaw(const GameObject* g) {
  glm::vec3 f = g->forward();
  return std::atan2(f.x, f.z);
}

class VehicleTest : public ::testing::Test {
 protected:
  testkit::World world{1.0 / 60.0};

  void SetUp() override {
    GameObject* road = GameObject::Create("Road");
    road->localPosition = {0.f, -0.5f, 1900.f};
    road->AddComponent<BoxCollider>()->size = {400.f, 1.f, 4000.f};
  }
  void TearDown() override { Input::ClearSource(kTest); }
  VehicleController* Spawn(const std::string& name = "car_0", glm::vec3 at = {0.f, 0.f, 0.f}, bool registered = true) {
    GameObject* g = VehiclePackage::SpawnCar(name, at, glm::quat(1, 0, 0, 0),
                                             {.registerAsPlayer = registered, .controllable = true, .engineRunning = true});
    EXPECT_NE(g, nullptr);
    world.Seconds(1);  // settle on the suspension
    return g->GetComponent<VehicleController>();
  }
  static void Hold(std::string_view name, bool held = true) { Input::SetHeld(kTest, name, held); }
};

// Each car: 0-100 km/h in 4-10 s, a top speed of 120-240 km/h, and a stop from 100 within 20-60 m.
class CarPerformance : public VehicleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CarPerformance, AcceleratesAndStopsPlausibly) {
  VehicleController* car = Spawn(GetParam());
  Hold(inputs::Throttle);
  float toHundred = -1.f, top = 0.f;
  for (int frame = 1; frame <= 60 * 25; ++frame) {
    world.Frames(1);
    // Notes the first crossing: frame 300 gives 5 s. If 100 km/h is not reached, the value stays
    // -1 and fails the lower bound below.
    if (toHundred < 0.f && car->speedKmh() >= 100.f) toHundred = frame / 60.f;
    top = std::max(top, car->speedKmh());
  }
  EXPECT_GE(toHundred, 4.f);
  EXPECT_LE(toHundred, 10.f);
  EXPECT_GE(top, 120.f);
  // The limit is the lower of 240 and the car's own top speed, with 1 km/h to spare for overshoot.
  EXPECT_LE(top, std::min(240.f, car->settings->engine.topSpeedKmh) + 1.f);
  EXPECT_NEAR(car->gameObject()->position().x, 0.f, 0.05f);  // straight on, under full power

  Hold(inputs::Throttle, false);
  Hold(inputs::Brake);
  // The car is still near its top speed here, so the distance is measured from the moment it has
  // slowed to 100.
  ASSERT_TRUE(world.Until([&] { return car->speedKmh() <= 100.f; }, 600));
  glm::vec3 from = car->gameObject()->position();
  ASSERT_TRUE(world.Until([&] { return car->speedKmh() < 0.5f; }, 600));
  float distance = glm::length(car->gameObject()->position() - from);
  EXPECT_GT(distance, 20.f);
  EXPECT_LT(distance, 60.f);
}

INSTANTIATE_TEST_SUITE_P(AllCars, CarPerformance, ::testing::Values("car_0", "car_1", "car_2", "car_3", "car_4"));

TEST_F(VehicleTest, SteersTheWayAskedAndLessAtSpeed) {
  VehicleController* car = Spawn();
  Hold(inputs::Throttle);
  Hold(inputs::SteerRight);
  world.Seconds(0.5);
  EXPECT_FLOAT_EQ(car->steer(), 1.f);  // eased in by now
  world.Seconds(1.5);
  EXPECT_GT(Yaw(car->gameObject()), 0.2f);  // nose turned towards +X, to the right
  EXPECT_GT(car->gameObject()->position().x, 0.5f);

  Hold(inputs::SteerRight, false);
  Hold(inputs::SteerLeft);
  // Long enough for the steering to ease from full right through the centre to the left.
  world.Seconds(3);
  EXPECT_LT(car->steer(), 0.f);
  // Turns the wheel's own X axis by its local rotation. Rolling spins the wheel about that axis
  // and leaves it in place, so a z part shows steering alone: 5 degrees to the left gives sin 5,
  // about 0.087.
  auto axle = [&](int wheel) { return car->wheelObjects()[wheel]->localRotation * glm::vec3(1, 0, 0); };
  EXPECT_GT(axle(0).z, 0.05f);  // the front wheels turn left...
  EXPECT_NEAR(axle(2).z, 0.f, 1e-6f);  // ...the rear ones don't
}

// The front wheels' angle, degrees, positive to the right.
float WheelAngle(const VehicleController& car) {
  glm::vec3 axle = car.wheelObjects()[0]->localRotation * glm::vec3(1, 0, 0);
  return glm::degrees(std::atan2(-axle.z, axle.x));
}

// A key tapped at speed is a small correction and a held one a steady turn the tyres hold,
// while the stick turns the wheels as it always has: in at 3.5 locks a second.
TEST_F(VehicleTest, KeysSteerGentlyAtSpeedWhileTheStickKeepsItsRamp) {
  struct Case {
    float kmh;
    bool key;
    float hold;  // s
    float lo, hi;  // degrees
  } cases[] = {
      {0, true, 0.5f, 37.5f, 38.f},  // parking: a key is full lock, as the stick
      {0, false, 0.5f, 37.5f, 38.f},
      {90, true, 0.1f, 0.2f, 1.2f},  // a tap
      {90, false, 0.1f, 6.f, 6.7f},  // 0.35 of the lock at 90 km/h
      {90, true, 1.5f, 2.f, 5.f},    // held
      {40, true, 0.1f, 3.f, 7.f},
      {40, true, 1.5f, 15.f, 25.f},  // short of the stick's 29°: no more than the tyres hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kmh << " km/h, " << (c.key ? "key" : "stick") << " for " << c.hold << " s");
    VehicleController* car = Spawn();
    car->body().SetVelocity({0.f, 0.f, c.kmh / 3.6f});
    if (c.key) Hold(inputs::SteerRight);
    else Input::SetAxis(kTest, inputs::SteerAxis, 1.f);
    float yaw = Yaw(car->gameObject());
    world.Seconds(c.hold);
    EXPECT_GE(WheelAngle(*car), c.lo);
    EXPECT_LE(WheelAngle(*car), c.hi);
    if (c.key && c.hold > 1.f && c.kmh > 0.f) {
      // A steady turn: the nose follows at most of the grip the key asks for.
      float rate = (Yaw(car->gameObject()) - yaw) / c.hold;
      EXPECT_GT(rate * c.kmh / 3.6f, 0.5f * -kGravity.y) << "lateral m/s²";
    }
    Input::ClearSource(kTest);
    Destroy(car->gameObject());
    world.Frames(1);
  }
}

// The same car without its say in the air, beside it: pitch and yaw differ only off the ground.
// Neither is the player's, so the controls the test writes stay.
class AirControlTest : public VehicleTest {
 protected:
  VehicleController *free = nullptr, *plain = nullptr;
  void SpawnPair(float height, glm::vec3 velocity) {
    free = Spawn("car_0", {0.f, 0.f, 0.f}, false);
    plain = Spawn("car_0", {8.f, 0.f, 0.f}, false);
    auto t = std::make_shared<CarTemplate>(*plain->settings);
    t->air.pitchAcceleration = t->air.yawAcceleration = 0.f;
    plain->settings = t;
    for (VehicleController* car : {free, plain}) {
      car->body().Teleport(car->gameObject()->position() + glm::vec3(0.f, height, 0.f), glm::quat(1, 0, 0, 0));
      car->body().SetVelocity(velocity);
      car->body().SetAngularVelocity({0, 0, 0});
    }
  }
  void Controls(VehicleControls c) { free->controls = plain->controls = c; }
  // Nose up, degrees.
  static float Pitch(const VehicleController* car) { return glm::degrees(std::asin(car->gameObject()->forward().y)); }
};

TEST_F(AirControlTest, PedalsPitchAndSteeringTurnsInTheAirWithinTheCarsRate) {
  struct Case {
    VehicleControls controls;
    float pitch, yaw;  // the sign of the difference from the plain car
  } cases[] = {
      {{.brake = 1.f}, 1.f, 0.f},
      {{.throttle = 1.f}, -1.f, 0.f},
      {{.steer = 1.f, .steerDigital = true}, 0.f, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
    SpawnPair(30.f, {0.f, 5.f, 20.f});
    Controls(c.controls);
    float fastest = 0.f;
    world.Until(
        [&] {
          glm::vec3 w = free->body().angularVelocity();
          fastest = std::max({fastest, std::fabs(glm::dot(w, free->gameObject()->right())),
                              std::fabs(glm::dot(w, free->gameObject()->up()))});
          return false;
        },
        48);
    ASSERT_EQ(free->GroundedWheelCount(), 0);
    float pitch = Pitch(free) - Pitch(plain), yaw = glm::degrees(Yaw(free->gameObject()) - Yaw(plain->gameObject()));
    EXPECT_GT(pitch * c.pitch, c.pitch != 0.f ? 5.f : -0.5f) << pitch;
    EXPECT_GT(yaw * c.yaw, c.yaw != 0.f ? 5.f : -0.5f) << yaw;
    EXPECT_LE(fastest, glm::radians(free->settings->air.maxRate) * 1.05f);
    Destroy(free->gameObject());
    Destroy(plain->gameObject());
    world.Frames(1);
  }
}

TEST_F(AirControlTest, NoSayOnTheGround) {
  SpawnPair(0.f, {0.f, 0.f, 15.f});
  Controls({.throttle = 1.f, .steer = 1.f, .steerDigital = true});
  world.Seconds(1.5);
  ASSERT_EQ(free->GroundedWheelCount(), 4);
  EXPECT_NEAR(Pitch(free), Pitch(plain), 0.05f);
  EXPECT_NEAR(Yaw(free->gameObject()), Yaw(plain->gameObject()), 1e-3f);
}

TEST_F(VehicleTest, HoldFlagsOverrideThePlayer) {
  VehicleController* car = Spawn();
  car->canBoost = true;
  Hold(inputs::Brake);
  Hold(inputs::SteerLeft);
  car->holdFullThrottle = true;
  car->holdFullRightSteering = true;
  world.Seconds(1.5);
  EXPECT_FLOAT_EQ(car->throttle(), 1.f);
  EXPECT_EQ(car->brake(), 0.f);
  EXPECT_GT(car->speedKmh(), 10.f);
  EXPECT_GT(Yaw(car->gameObject()), 0.3f);  // turned right against the player's left

  Hold(inputs::Brake, false);
  Hold(inputs::Throttle);
  Hold(inputs::Boost);
  Hold(inputs::Handbrake);
  car->holdFullThrottle = false;
  car->holdFullBrake = true;  // brakes to a stop and stays, whatever the player does
  world.Seconds(4);
  EXPECT_EQ(car->throttle(), 0.f);
  EXPECT_FLOAT_EQ(car->brake(), 1.f);
  EXPECT_FALSE(car->boosting());
  EXPECT_FALSE(car->handbrake());
  EXPECT_NEAR(car->speedKmh(), 0.f, 0.5f);
  EXPECT_GT(car->gear(), 0);  // never reversed
}

// Let go, the car goes back to whoever drove it before, in the very next step: the player's
// devices, or an autopilot that is still enabled (else the devices).
TEST_F(VehicleTest, TheHoldHandsTheCarBackToItsDriver) {
  enum class Before { Devices, Autopilot, AutopilotStoppedMeanwhile };
  for (Before before : {Before::Devices, Before::Autopilot, Before::AutopilotStoppedMeanwhile}) {
    SCOPED_TRACE(static_cast<int>(before));
    VehicleController* car = Spawn();
    Autopilot* pilot = nullptr;
    if (before != Before::Devices) {
      BuildScope scope;  // it takes its path as it wakes
      pilot = car->gameObject()->AddComponent<Autopilot>();
      pilot->path = {{0, 0, 0}, {0, 0, 1000}};
      pilot->speeds = {60, 0};
    }
    Hold(inputs::Throttle);
    world.Seconds(1);
    car->holdFullBrake = true;
    world.Seconds(3);
    EXPECT_NEAR(car->speedKmh(), 0.f, 0.5f);
    if (before == Before::AutopilotStoppedMeanwhile) pilot->SetEnabled(false);

    float firstThrottle = -1.f;
    Registration first = car->AddStepHook([&](VehicleController& c, float) {
      if (firstThrottle < 0.f) firstThrottle = c.throttle();
    });
    car->holdFullBrake = false;
    world.Seconds(1);
    EXPECT_EQ(car->driver.get(), before == Before::Autopilot ? pilot : nullptr);
    if (before != Before::Autopilot) {
      EXPECT_FLOAT_EQ(firstThrottle, 1.f);  // the keys, at once
    }
    EXPECT_GT(car->speedKmh(), 5.f);
    Destroy(car->gameObject());
    world.Frames(1);
  }
}

TEST_F(VehicleTest, OnlyThePlayersCarTakesTheInputsOnceAllowed) {
  // As a mission spawns its car: registered, control not yet allowed.
  auto* car = VehiclePackage::SpawnCar("car_0", {0, 0, 0}, glm::quat(1, 0, 0, 0),
                                       {.registerAsPlayer = true, .engineRunning = true})
                  ->GetComponent<VehicleController>();
  auto* other = VehiclePackage::SpawnCar("car_1", {20, 0, 0}, glm::quat(1, 0, 0, 0),
                                         {.controllable = true, .engineRunning = true})
                    ->GetComponent<VehicleController>();
  EXPECT_EQ(VehiclePackage::playerVehicle(), car);
  Hold(inputs::Throttle);
  world.Seconds(1);
  EXPECT_NEAR(car->speedKmh(), 0.f, 0.5f);
  car->allowControl = true;
  world.Seconds(1);
  EXPECT_GT(car->speedKmh(), 5.f);
  EXPECT_NEAR(other->speedKmh(), 0.f, 0.5f);  // not the player's car

  // A newly registered car takes the keys over; the old one lets go of them.
  auto* next = VehiclePackage::SpawnCar("car_2", {-20, 0, 0}, glm::quat(1, 0, 0, 0),
                                        {.registerAsPlayer = true, .controllable = true, .engineRunning = true})
                   ->GetComponent<VehicleController>();
  world.Seconds(1);
  EXPECT_EQ(car->throttle(), 0.f);
  EXPECT_GT(next->speedKmh(), 5.f);
}

TEST_F(VehicleTest, TwoCarsDrivenAtOnceByDifferentWriters) {
  // The player's keys drive the registered car, an autopilot the other one, in the same steps.
  auto* player = VehiclePackage::SpawnCar("car_0", {0, 0, 0}, glm::quat(1, 0, 0, 0),
                                          {.registerAsPlayer = true, .controllable = true, .engineRunning = true})
                     ->GetComponent<VehicleController>();
  auto* other = VehiclePackage::SpawnCar("car_1", {-30, 0, 0}, glm::quat(1, 0, 0, 0),
                                         {.controllable = true, .engineRunning = true})
                    ->GetComponent<VehicleController>();
  world.Seconds(1);
  Autopilot* pilot;
  {
    BuildScope scope;  // it takes its path as it wakes
    pilot = other->gameObject()->AddComponent<Autopilot>();
    pilot->path = {{-30, 0, 0}, {-30, 0, 100}};
    pilot->speeds = {60, 0};
  }
  Hold(inputs::Throttle);
  Hold(inputs::SteerRight);
  float drift = 0.f;
  auto watch = [&] {
    drift = std::max(drift, std::fabs(other->gameObject()->position().x + 30.f));
    return pilot->finished();
  };
  world.Until(watch, 120);
  Hold(inputs::SteerRight, false);
  ASSERT_TRUE(world.Until(watch, 60 * 30));
  EXPECT_LT(drift, 0.5f);  // the player's steering never reached the autopiloted car...
  EXPECT_GT(other->gameObject()->position().z, 95.f);
  EXPECT_GT(Yaw(player->gameObject()), 0.3f);
  EXPECT_GT(player->speedKmh(), 50.f);  // ...nor its stop the player's car
  EXPECT_EQ(Input::Axis(inputs::ThrottleAxis), 0.f);  // and the autopilot wrote no global input
}

TEST_F(VehicleTest, AParkedCarFallsStillAndWakesToDrive) {
  VehicleController* car = Spawn("car_2");
  world.Seconds(3);
  EXPECT_TRUE(car->body().IsSleeping());
  glm::vec3 at = car->gameObject()->position();
  glm::quat rot = car->gameObject()->rotation();
  world.Seconds(2);
  // Compared exactly: a sleeping body must not creep at all, not even by rounding.
  EXPECT_EQ(car->gameObject()->position(), at);
  EXPECT_EQ(car->gameObject()->rotation(), rot);
  EXPECT_TRUE(car->AllTyresGrounded());
  Hold(inputs::Throttle);
  world.Seconds(1);
  EXPECT_FALSE(car->body().IsSleeping());
  EXPECT_GT(car->speedKmh(), 10.f);
  EXPECT_NEAR(car->gameObject()->position().y, at.y, 0.05f);  // drove off, no jump on waking
}

TEST_F(VehicleTest, FrozenCarStaysPutRevsAndFreesFromRest) {
  VehicleController* car = Spawn();
  Hold(inputs::Throttle);
  world.Seconds(2);
  // Frozen while moving at speed, so the checks below also show that the motion stops at once.
  car->Freeze();
  glm::vec3 at = car->gameObject()->position();
  glm::quat rot = car->gameObject()->rotation();
  car->holdFullThrottle = true;
  world.Seconds(2);
  EXPECT_TRUE(car->frozen());
  EXPECT_EQ(car->gameObject()->position(), at);
  EXPECT_EQ(car->gameObject()->rotation(), rot);
  EXPECT_GT(car->rpm(), car->settings->engine.maxRpm * 0.7f);  // revving in place

  car->Free();
  // The speed from before the freeze is not given back; the car sets off again from rest under the
  // throttle still held.
  EXPECT_EQ(car->body().velocity(), glm::vec3(0.f));
  world.Seconds(1);
  EXPECT_GT(car->gameObject()->position().z, at.z + 1.f);
}

TEST_F(VehicleTest, EngineOffDrivesNowhereUntilStarted) {
  GameObject* g = VehiclePackage::SpawnCar("car_1", {0, 0, 0}, glm::quat(1, 0, 0, 0),
                                           {.registerAsPlayer = true, .controllable = true});
  auto* car = g->GetComponent<VehicleController>();
  Hold(inputs::Throttle);
  world.Seconds(2);
  EXPECT_FALSE(car->engineRunning());
  EXPECT_EQ(car->rpm(), 0.f);
  EXPECT_NEAR(car->speedKmh(), 0.f, 0.5f);
  car->StartEngine();
  world.Seconds(2);
  EXPECT_GT(car->speedKmh(), 20.f);
}

// As a game component holds one: the hook runs every step while the component lasts.
struct StepHookOwner : Component {
  Registration hook;
};

TEST_F(VehicleTest, StepHooksRunEveryStepWhileTheirOwnerLasts) {
  VehicleController* car = Spawn();
  int steps = 0;
  float lastDt = 0.f;
  GameObject* owner = GameObject::Create("Owner");
  owner->AddComponent<StepHookOwner>()->hook = car->AddStepHook([&](VehicleController&, float dt) {
    ++steps;
    lastDt = dt;
  });
  world.Seconds(2);
  EXPECT_EQ(steps, 240);
  EXPECT_FLOAT_EQ(lastDt, 1.f / 120.f);

  Destroy(owner);
  world.Frames(1);
  steps = 0;
  world.Seconds(1);
  EXPECT_EQ(steps, 0);
}

// The boost: full throttle and a push below nosMaxSpeed while it is held, on a car fitted with
// it; a car without it only has the throttle it is given.
TEST_F(VehicleTest, TheBoostPushesACarFittedWithItBelowItsTopSpeed) {
  struct Run {
    bool canBoost, boost, throttle;
    float nosMaxSpeed;  // km/h; 0: the template's
  };
  auto speedAfter = [&](Run r) {
    VehicleController* car = Spawn();
    car->canBoost = r.canBoost;
    if (r.nosMaxSpeed > 0.f) {
      auto capped = std::make_shared<CarTemplate>(*car->settings);
      capped->nosMaxSpeed = r.nosMaxSpeed;
      car->settings = capped;
    }
    Hold(inputs::Boost, r.boost);
    Hold(inputs::Throttle, r.throttle);
    world.Seconds(3);
    EXPECT_EQ(car->boosting(), r.canBoost && r.boost);
    EXPECT_FLOAT_EQ(car->throttle(), r.canBoost && r.boost ? 1.f : r.throttle);
    float kmh = car->speedKmh();
    Destroy(car->gameObject());
    world.Frames(1);
    return kmh;
  };
  float boosted = speedAfter({true, true, false, 0.f});
  float plain = speedAfter({true, false, true, 0.f});
  float capped = speedAfter({true, true, false, 30.f});
  float notFitted = speedAfter({false, true, false, 0.f});
  EXPECT_GT(boosted, plain + 30.f);
  EXPECT_GT(capped, plain + 5.f);  // pushed up to 30 km/h only
  EXPECT_LT(capped, boosted - 20.f);
  EXPECT_NEAR(notFitted, 0.f, 0.5f);
}

// As a showroom holds it: its exhibits stand still while it exists.
struct Showroom : Component {
  // The Registration lives as long as the component, so destroying the showroom object also
  // withdraws the predicate and releases the cars.
  Registration exhibits = VehicleController::RegisterExhibitPredicate([](const VehicleController&) { return true; });
};

TEST_F(VehicleTest, ExhibitsStandStillAndSilentWhileTheirShowroomLasts) {
  GameObject* showroom = GameObject::Create("Showroom");
  showroom->AddComponent<Showroom>();
  GameObject* g = VehiclePackage::SpawnCar("car_2", {0, 3, 0}, glm::quat(1, 0, 0, 0),
                                           {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
  auto* car = g->GetComponent<VehicleController>();
  int steps = 0;
  Registration hook = car->AddStepHook([&](VehicleController&, float) { ++steps; });
  Hold(inputs::Throttle);
  world.Seconds(2);
  EXPECT_EQ(g->position(), glm::vec3(0, 3, 0));  // in the air, not falling
  EXPECT_EQ(steps, 0);
  EXPECT_FALSE(car->soundObject()->activeSelf());
  glm::quat wheel = car->wheelObjects()[0]->localRotation;

  Destroy(showroom);
  world.Seconds(2);
  EXPECT_FALSE(car->frozen());
  EXPECT_GT(steps, 0);
  EXPECT_GT(g->position().z, 1.f);
  EXPECT_NE(car->wheelObjects()[0]->localRotation, wheel);
}

TEST_F(VehicleTest, SoundsFollowTheHooksAndTheEngine) {
  VehicleController* car = Spawn();
  auto* engine = car->soundObject()->GetComponent<AudioSource>();
  ASSERT_NE(engine, nullptr);
  world.Frames(2);
  EXPECT_TRUE(car->soundObject()->activeSelf());
  EXPECT_TRUE(engine->isPlaying());
  float idlePitch = engine->pitch;
  Hold(inputs::Throttle);
  world.Seconds(2);
  EXPECT_GT(engine->pitch, idlePitch * 1.5f);

  float volume = 0.5f;
  bool enabled = true;
  // The hooks capture by reference, so changing the two variables changes what the car hears from
  // the next frame. Declared after them, the Registration is destroyed first and the hooks do not
  // outlive what they read.
  Registration hooks = VehiclePackage::RegisterSoundHooks({[&] { return volume; }, [&] { return enabled; }});
  world.Frames(1);
  EXPECT_LE(engine->volume, 0.5f);
  enabled = false;
  world.Frames(1);
  EXPECT_FALSE(car->soundObject()->activeSelf());
  enabled = true;
  // A volume of zero switches the sound object off just as a false enabled does, even though the
  // hook now allows sound.
  volume = 0.f;
  world.Frames(1);
  EXPECT_FALSE(car->soundObject()->activeSelf());
  volume = 1.f;
  world.Frames(1);  // back on the next step
  EXPECT_TRUE(car->soundObject()->activeSelf());
  EXPECT_TRUE(engine->isPlaying());
}

TEST_F(VehicleTest, WheelsShowOneByOneAndCrashPiecesWaitOnTheCar) {
  VehicleController* car = Spawn();
  ASSERT_EQ(car->wheelObjects().size(), 4u);
  car->SetWheelVisible(1, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(car->wheelObjects()[i]->activeSelf(), i != 1);

  ASSERT_EQ(car->crashPieces().size(), car->settings->crashPieces.size());
  const auto& wheelPiece = car->crashPieces()[0];
  // Crash pieces are made along with the car but stay inactive until something shows them.
  EXPECT_FALSE(wheelPiece.piece->activeSelf());
  Hold(inputs::Throttle);
  world.Seconds(2);
  wheelPiece.piece->SetActive(true);
  world.Frames(2);  // shown, it rides along at its place
  // The rest object marks the piece's place on the car; staying within 1 mm of it at speed shows
  // that the piece is carried along and does not trail behind.
  EXPECT_LT(glm::length(wheelPiece.piece->position() - wheelPiece.rest->position()), 1e-3f);
  auto* rb = wheelPiece.piece->GetComponent<Rigidbody>();
  // Must come before the impulse, because forces do not move a kinematic body.
  rb->SetKinematic(false);
  rb->AddForce({0, -30, 0}, ForceMode::Impulse);
  Hold(inputs::Throttle, false);
  Hold(inputs::Brake);
  world.Seconds(2);
  EXPECT_GT(glm::length(wheelPiece.piece->position() - wheelPiece.rest->position()), 1.f);  // thrown off
}

TEST_F(VehicleTest, GroundedOnTheRoadButNotInTheAir) {
  VehicleController* car = Spawn();
  EXPECT_TRUE(car->AllTyresGrounded());
  car->Freeze();
  // Freezing must not lose contact with the road: the tyres are still tested while the car is
  // held.
  EXPECT_TRUE(car->AllTyresGrounded());
  car->body().Teleport({0, 5, 0}, glm::quat(1, 0, 0, 0));
  world.Frames(1);
  EXPECT_FALSE(car->AllTyresGrounded());  // frozen in mid-air
  car->Free();
  // Six frames are 0.1 s, a fall of about 5 cm from 5 m, so the wheels are still far from the
  // road.
  world.Frames(6);
  EXPECT_FALSE(car->AllTyresGrounded());  // falling
  world.Seconds(2);
  EXPECT_TRUE(car->AllTyresGrounded());
}

// Counts what runs into the object it is on.
struct Hits : Component {
  int count = 0;
  void OnCollisionEnter(GameObject&, const ContactInfo&) override { ++count; }
};

// At the top of the tightest loop the road curves up ahead of the front wheels and behind the
// rear ones, and presses the car down hard: there every car rides on its four wheels with its
// body clear of the road.
TEST_F(VehicleTest, ABodyClearsAHollowAsTightAsALoopUnderALoopsLoad) {
  constexpr float kRadius = 10.f, kLoad = 4.f;  // the least loop radius; the car's weight four times over
  GameObject* hollow = GameObject::Create("Hollow");
  hollow->localPosition = {500.f, kRadius, 0.f};
  auto* mesh = hollow->AddComponent<MeshCollider>();
  for (int deg = -40; deg <= 40; ++deg) {
    float a = glm::radians(static_cast<float>(deg));
    glm::vec3 in(0.f, std::cos(a), -std::sin(a));  // towards the axis
    for (float x : {-3.f, 3.f}) {
      mesh->vertices.push_back(glm::vec3(x, 0.f, 0.f) - kRadius * in);
      mesh->normals.push_back(in);
    }
    if (deg == -40) continue;
    uint32_t i = static_cast<uint32_t>(mesh->vertices.size()) - 4;
    mesh->indices.insert(mesh->indices.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
  }
  auto* hits = hollow->AddComponent<Hits>();
  for (const char* name : {"car_0", "car_1", "car_2", "car_3", "car_4"}) {
    SCOPED_TRACE(name);
    VehicleController* car = Spawn(name, {500.f, 0.1f, 0.f}, false);
    car->AddStepHook([](VehicleController& c, float) { c.body().AddForce({0.f, (kLoad - 1.f) * c.body().mass * kGravity.y, 0.f}); });
    world.Seconds(2);
    EXPECT_EQ(car->GroundedWheelCount(), 4);
    EXPECT_EQ(hits->count, 0) << "the body struck the road";
    hits->count = 0;
    Destroy(car->gameObject());
    world.Frames(1);
  }
}

// Also with a pedal held all through the jump, as players do.
TEST_F(VehicleTest, LandsAJumpOnItsWheels) {
  for (std::string_view pedal : {std::string_view(), inputs::Throttle, inputs::Brake}) {
    SCOPED_TRACE(pedal);
    VehicleController* car = Spawn("car_3");
    car->body().Teleport({0, 6, 0}, glm::angleAxis(glm::radians(20.f), glm::vec3(1, 0, 0)));  // nose down
    car->body().SetVelocity({0, 0, 20});
    car->body().SetAngularVelocity({2.f, 0, 1.f});
    if (!pedal.empty()) Hold(pedal);
    ASSERT_TRUE(world.Until([&] { return car->GroundedWheelCount() == 4; }, 300));
    Input::ClearSource(kTest);
    world.Seconds(3);
    EXPECT_GT(car->gameObject()->up().y, 0.99f);
    EXPECT_NEAR(car->gameObject()->position().y, -0.07f, 0.05f);
    EXPECT_LT(std::fabs(car->body().velocity().y), 0.3f);  // settled, not bouncing
    Destroy(car->gameObject());
    world.Frames(1);
  }
}

TEST_F(VehicleTest, AutopilotFollowsATurnAndStopsAtTheEnd) {
  VehicleController* car = Spawn("car_1");
  auto* pilot = car->gameObject()->AddComponent<Autopilot>();
  Hold(inputs::Throttle);  // the player's keys wait while the autopilot drives
  Hold(inputs::SteerLeft);
  pilot->path = {{0, 0, 0}, {0, 0, 120}, {20, 0, 150}, {80, 0, 160}, {140, 0, 160}};
  pilot->speeds = {90, 55, 55, 80, 0};
  float worst = 0.f;
  ASSERT_TRUE(world.Until(
      [&] {
        glm::vec3 p = car->gameObject()->position();
        // Deviation is measured on the two straights alone, along x = 0 before the turn and along
        // z = 160 after it. The bend between them is left out, since there the car may round off
        // the corners.
        if (p.z < 110.f) worst = std::max(worst, std::fabs(p.x));
        if (p.x > 90.f) worst = std::max(worst, std::fabs(p.z - 160.f));
        return pilot->finished();
      },
      60 * 60));
  EXPECT_LT(worst, 1.5f);
  EXPECT_LT(glm::length(car->gameObject()->position() - glm::vec3(140, 0, 160)), 4.f);
  EXPECT_LT(std::fabs(car->speedKmh()), 2.f);

  pilot->SetEnabled(false);  // hands the car back to the player's keys, held all along
  world.Seconds(1.5);
  // SteerLeft has been held since before the drive, so the steering goes left as soon as the
  // autopilot lets go.
  EXPECT_LT(car->steer(), -0.9f);
  EXPECT_GT(car->speedKmh(), 5.f);
}

TEST(VehiclePackageSettings, SteeringModeSurvivesARestart) {
  testkit::World world;
  testkit::TempDir temp;
  const std::filesystem::path dir = temp.path();
  PreferenceStore::Open(dir);
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::Button);
  VehiclePackage::SetSteeringMode(VehiclePackage::Tilt);
  VehiclePackage::SetSteeringMode(7);  // refused
  PreferenceStore::Close();
  PreferenceStore::Open(dir);
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::Tilt);
  EXPECT_EQ(PreferenceStore::GetInt("mobileController", -1), 1);
}

}  // namespace
}  // namespace sc
