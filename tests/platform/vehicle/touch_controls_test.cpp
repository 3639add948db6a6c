/*
 * Drives the on-screen driving controls with made-up touches and accelerometer readings, then
 * reads the resulting inputs back through Input. Show picks a steering mode and runs a frame so
 * that the controls get built, At finds where a control lies, and Finger sends one touch phase
 * there. Show has to come before At, because the controls looked up are those of the mode being
 * shown. Steering mode, touches and sensor state are static, so TearDown resets them for the next
 * test.
 */
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_package.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

// Headless canvases are 1280x720 with one window pixel per unit; touches are in window pixels.
class TouchControlsTest : public ::testing::Test {
 protected:
  testkit::World world{1.0 / 60.0};
  TouchControls* controls = nullptr;

  void SetUp() override {
    world.engine().AddSystem<ui::EventSystem>();
    ui::Canvas* canvas = ui::MakeCanvas("DrivingCanvas");
    controls = GameObject::Create("Controls")->AddComponent<TouchControls>();
    controls->canvas = canvas;
    VehiclePackage::SetMobileControls(true);
  }
  // Runs before the world member is destroyed, and puts back the Button mode without a sensor or
  // touches.
  void TearDown() override {
    VehiclePackage::SetMobileControls(false);
    VehiclePackage::SetSteeringMode(VehiclePackage::Button);
    Input::SetAccelerometer(false, glm::vec3(0.f));
    Input::SetTouches({});
  }
  void Show(int mode) {
    VehiclePackage::SetSteeringMode(mode);
    world.Frames(1);
    ASSERT_EQ(controls->shownMode(), mode);
  }
  // The centre of a control in window pixels.
  glm::vec2 At(const std::string& path) {
    // The controls sit under a TouchControls object on the canvas, so a path such as "Gas" is
    // looked up as "TouchControls/Gas".
    GameObject* g = controls->canvas->gameObject()->Find("TouchControls/" + path);
    EXPECT_NE(g, nullptr) << path;
    Rect r = g->GetComponent<ui::RectTransform>()->WorldRect();
    // WorldRect has y going up and touches have it going down, hence the flip: a rect with y 100
    // and height 40 has its centre at 120, which is window y 600.
    return {r.x + r.w * 0.5f, 720.f - (r.y + r.h * 0.5f)};
  }
  void Finger(TouchPhase phase, glm::vec2 at) {
    // Replaces the whole touch list, then runs a frame so that this phase is seen before the next
    // call overwrites it.
    Input::SetTouches({{7, at, {}, phase}});
    world.Frames(1);
  }
};

TEST_F(TouchControlsTest, PedalsAndButtonsHoldTheirInputsWhilePressed) {
  Show(VehiclePackage::Button);
  struct Case {
    const char* control;
    std::string_view input;
  } cases[] = {{"Gas", inputs::Throttle}, {"Brake", inputs::Brake}, {"Boost", inputs::Boost},
               {"SteerLeft", inputs::SteerLeft}, {"SteerRight", inputs::SteerRight}};
  for (const Case& c : cases) {
    glm::vec2 at = At(c.control);
    Finger(TouchPhase::Began, at);
    world.Frames(1);
    EXPECT_TRUE(Input::Held(c.input)) << c.control;
    Finger(TouchPhase::Ended, at);
    // An ended touch stays in the list until it is replaced, so it is cleared before the next
    // control is tried.
    Input::SetTouches({});
    world.Frames(1);
    EXPECT_FALSE(Input::Held(c.input)) << c.control;
  }
}

TEST_F(TouchControlsTest, TheWheelTurnsAndSpringsBack) {
  Show(VehiclePackage::SteeringWheel);
  glm::vec2 c = At("SteeringWheel");
  Finger(TouchPhase::Began, c + glm::vec2(0, -100));  // twelve o'clock (window y is down)
  Finger(TouchPhase::Moved, c + glm::vec2(70, -70));
  Finger(TouchPhase::Moved, c + glm::vec2(100, 0));  // a quarter turn clockwise
  world.Frames(1);
  // A quarter turn is 90 degrees and full lock is 135, so the axis reads about 0.667.
  EXPECT_NEAR(Input::Axis(inputs::SteerAxis), 90.f / 135.f, 0.02f);
  Finger(TouchPhase::Ended, c + glm::vec2(100, 0));
  Input::SetTouches({});
  world.Seconds(0.5);
  EXPECT_EQ(Input::Axis(inputs::SteerAxis), 0.f);
}

TEST_F(TouchControlsTest, TheJoystickSteersSideways) {
  Show(VehiclePackage::Joystick);
  glm::vec2 c = At("Joystick");
  Finger(TouchPhase::Began, c);
  Finger(TouchPhase::Moved, c + glm::vec2(-300, -40));  // far left, a little up
  world.Frames(1);
  // The offset is 302.7 pixels long, so the axis is -300 / 302.7, about -0.991: the small upward
  // part takes a little off full left.
  EXPECT_FLOAT_EQ(Input::Axis(inputs::SteerAxis), -300.f / std::hypot(300.f, 40.f));  // the knob stops at the rim
  Finger(TouchPhase::Ended, c);
  Input::SetTouches({});
  world.Frames(2);
  EXPECT_EQ(Input::Axis(inputs::SteerAxis), 0.f);
}

TEST_F(TouchControlsTest, TiltSteersByTheSensorOrFallsBackToButtons) {
  Show(VehiclePackage::Tilt);
  EXPECT_TRUE(controls->tiltFallback());
  GameObject* notice = controls->canvas->gameObject()->Find("TouchControls/TiltNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->GetComponent<ui::Text>()->text(), "No tilt sensor: using buttons");
  // At itself expects the object to exist, so these two calls are the check that the fallback
  // buttons were built.
  At("SteerLeft");
  At("SteerRight");

  Show(VehiclePackage::Button);  // rebuilt with a sensor present
  // The y reading is the one that steers; the large x reading must not show in the axis. With full
  // lock at 25 degrees, 10 degrees gives 0.1736 / 0.4226, about 0.411.
  Input::SetAccelerometer(true, {0.9f, std::sin(glm::radians(10.f)), 0.f});
  Show(VehiclePackage::Tilt);
  EXPECT_FALSE(controls->tiltFallback());
  EXPECT_EQ(controls->canvas->gameObject()->Find("TouchControls/SteerLeft"), nullptr);
  world.Frames(1);
  EXPECT_NEAR(Input::Axis(inputs::SteerAxis), std::sin(glm::radians(10.f)) / std::sin(glm::radians(25.f)), 1e-5f);
}

TEST_F(TouchControlsTest, NothingOnScreenOffMobile) {
  Show(VehiclePackage::Button);
  VehiclePackage::SetMobileControls(false);
  world.Frames(2);
  EXPECT_EQ(controls->shownMode(), -1);
  EXPECT_EQ(controls->canvas->gameObject()->Find("TouchControls"), nullptr);
}

}  // namespace
}  // namespace sc
