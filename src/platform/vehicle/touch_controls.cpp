/*
 * Builds a set of on-screen pedals and steering widgets under a canvas and turns their state into
 * named inputs once a frame. TouchControls::Update compares the wanted steering mode with the one
 * shown, rebuilds on a difference, then reports pedals, arrows and one steering axis under its own
 * source. The wheel and joystick share SteerControl, which tracks the finger and leaves turning it
 * into a steer value to the subclass. DeviceControls reads the named inputs in the physics step,
 * so nothing here touches the car directly.
 */
#include "platform/vehicle/touch_controls.h"

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_package.h"

#include <algorithm>
#include <cmath>

namespace sc {

// A drag control whose position is a steering value, -1 (left) .. 1 (right). The event system
// presses and releases it; the finger that pressed it is followed here, through Input.
class SteerControl : public ui::Selectable {
 public:
  float steer = 0.f;

  // Keys and the pad drive the car themselves.
  SteerControl() { navigable = false; }

  // The event carries a position but no finger id, so the touch nearest to it, measured in canvas
  // units, is taken as the one that pressed. Keeping its id lets a second finger work the pedals
  // without disturbing the steering.
  void OnPointerDown(glm::vec2 p) override {
    Selectable::OnPointerDown(p);
    float best = 1e9f;
    for (const Touch& t : Input::touches())
      if (float d = glm::length(Canvas().WindowToCanvas(t.position) - p); d < best) best = d, finger_ = t.fingerId;
    Grab(p);
  }
  // Show comes after Drag so the visuals and steer reflect this frame's finger position, and it
  // runs unpressed too, which is what lets the control settle.
  void Update() override {
    if (pressed())
      for (const Touch& t : Input::touches())
        if (t.fingerId == finger_) Drag(Canvas().WindowToCanvas(t.position));
    Show();
  }

 protected:
  virtual void Grab(glm::vec2 p) = 0;
  virtual void Drag(glm::vec2 p) = 0;
  virtual void Show() = 0;  // once a frame: settle when let go, place the visuals, set steer
  glm::vec2 Centre() const {
    Rect r = GetComponent<ui::RectTransform>()->WorldRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
  float Radius() const { return GetComponent<ui::RectTransform>()->WorldRect().w * 0.5f; }

 private:
  // Dereferenced unchecked: the control must sit below a Canvas, as Build arranges.
  const ui::Canvas& Canvas() const { return *gameObject()->GetComponentInParent<ui::Canvas>(); }
  long finger_ = 0;
};

namespace {

constexpr float kPi = 3.14159265f;
const glm::vec4 kPadColour{0.06f, 0.09f, 0.16f, 0.55f};

ui::Image* Disc(GameObject* parent, std::string name, std::string sprite, glm::vec2 anchor, float size, glm::vec2 at,
                glm::vec4 colour = kPadColour) {
  ui::Image* image = ui::MakeImage(parent, std::move(name), std::move(sprite), colour);
  image->GetComponent<ui::RectTransform>()->Place(anchor, {size, size}, at);
  return image;
}

void Icon(GameObject* on, std::string sprite, float inset) {
  ui::Image* icon = ui::MakeImage(on, "Icon", std::move(sprite));
  auto* rt = icon->GetComponent<ui::RectTransform>();
  rt->Stretch();
  rt->SetOffsetMin({inset, inset});
  rt->SetOffsetMax({-inset, -inset});
  // The icon covers the middle of its pad and would otherwise take the press meant for the button
  // beneath.
  icon->raycastTarget = false;
}

ui::Button* Pad(GameObject* parent, std::string name, std::string icon, glm::vec2 anchor, float size, glm::vec2 at) {
  GameObject* g = Disc(parent, std::move(name), "circle", anchor, size, at)->gameObject();
  Icon(g, std::move(icon), size * 0.2f);
  auto* pad = g->AddComponent<ui::Button>();
  pad->navigable = false;
  return pad;
}

// Turned by dragging round its centre; springs back to straight when let go.
class WheelControl : public SteerControl {
 public:
  static constexpr float kLock = 135.f * kPi / 180.f;
  GameObject* marker = nullptr;  // a dot on the rim shows how far it is turned

 protected:
  void Grab(glm::vec2 p) override { last_ = Bearing(p); }
  // Adds up changes in bearing, so grabbing the rim anywhere doesn't make the wheel jump. The
  // bearing wraps at six o'clock: from 170 to -170 degrees d is -340, corrected to 20. last_ moves
  // on even at the lock, so dragging back turns the wheel at once instead of first undoing the
  // overshoot.
  void Drag(glm::vec2 p) override {
    float b = Bearing(p), d = b - last_;
    if (d > kPi) d -= 2.f * kPi;
    if (d < -kPi) d += 2.f * kPi;
    angle_ = std::clamp(angle_ + d, -kLock, kLock);
    last_ = b;
  }
  // Springs back at 9 rad/s, about 0.26 s from full lock; max and min stop it at zero rather than
  // swinging past. Unscaled time keeps this independent of the game's time scale.
  void Show() override {
    float back = 9.f * Time::unscaledDeltaTime();
    if (!pressed()) angle_ = angle_ > 0.f ? std::max(0.f, angle_ - back) : std::min(0.f, angle_ + back);
    steer = angle_ / kLock;
    marker->GetComponent<ui::RectTransform>()->anchoredPosition =
        glm::vec2(std::sin(angle_), std::cos(angle_)) * Radius() * 0.78f;
  }

 private:
  float Bearing(glm::vec2 p) const {  // clockwise from twelve o'clock
    glm::vec2 d = p - Centre();
    return std::atan2(d.x, d.y);
  }
  float angle_ = 0.f, last_ = 0.f;
};

// The knob follows the finger within the base; its sideways offset steers.
class JoystickControl : public SteerControl {
 public:
  GameObject* knob = nullptr;

 protected:
  void Grab(glm::vec2 p) override { Drag(p); }
  // Limits the knob to 0.6 of the base radius; normalize runs only beyond that reach, so a finger
  // exactly on the centre is no division by zero.
  void Drag(glm::vec2 p) override {
    glm::vec2 d = p - Centre();
    float reach = Radius() * 0.6f;
    offset_ = glm::length(d) > reach ? glm::normalize(d) * reach : d;
  }
  void Show() override {
    if (!pressed()) offset_ = glm::vec2(0.f);
    // Only the sideways part counts: a knob at full reach but 45 degrees up steers about 0.71.
    steer = std::clamp(offset_.x / (Radius() * 0.6f), -1.f, 1.f);
    knob->GetComponent<ui::RectTransform>()->anchoredPosition = offset_;
  }

 private:
  glm::vec2 offset_{0.f};
};

}  // namespace

// The widget pointers refer to components under root_, so they are nulled along with it. Clearing
// the source releases whatever was held, or a pedal pressed at that moment would stay down.
void TouchControls::Clear() {
  DestroyRef(root_);
  root_.reset();
  gas_ = brake_ = boost_ = left_ = right_ = nullptr;
  stick_ = nullptr;
  shown_ = -1;
  fallback_ = false;
  Input::ClearSource(kSource);
}

void TouchControls::Build(int mode) {
  Clear();
  GameObject* root = ui::MakeRect(canvas->gameObject(), "TouchControls");
  root->GetComponent<ui::RectTransform>()->Stretch();
  root_ = root;
  shown_ = mode;

  const glm::vec2 bottomRight{1.f, 0.f}, bottomLeft{0.f, 0.f};
  gas_ = Pad(root, "Gas", "pedal_gas", bottomRight, 150.f, {-40.f, 40.f});
  brake_ = Pad(root, "Brake", "pedal_brake", bottomRight, 124.f, {-215.f, 40.f});
  boost_ = Pad(root, "Boost", "chevron_right", bottomRight, 96.f, {-67.f, 215.f});

  // Decided once per build; shown_ stays Tilt during the fallback, so Update sees no mode change
  // and doesn't rebuild every frame.
  fallback_ = mode == VehiclePackage::Tilt && !Input::HasAccelerometer();
  if (mode == VehiclePackage::SteeringWheel) {
    ui::Image* rim = Disc(root, "SteeringWheel", "steering_wheel", bottomLeft, 260.f, {40.f, 30.f}, glm::vec4(1.f, 1.f, 1.f, 0.85f));
    auto* wheel = rim->gameObject()->AddComponent<WheelControl>();
    wheel->marker = Disc(rim->gameObject(), "Marker", "circle", {0.5f, 0.5f}, 40.f, {0.f, 0.f}, ui::theme::Primary)->gameObject();
    wheel->marker->GetComponent<ui::Image>()->raycastTarget = false;
    stick_ = wheel;
  } else if (mode == VehiclePackage::Joystick) {
    ui::Image* base = Disc(root, "Joystick", "joystick_base", bottomLeft, 230.f, {50.f, 40.f}, glm::vec4(1.f, 1.f, 1.f, 0.8f));
    auto* stick = base->gameObject()->AddComponent<JoystickControl>();
    stick->knob = Disc(base->gameObject(), "Knob", "joystick_knob", {0.5f, 0.5f}, 100.f, {0.f, 0.f}, glm::vec4(1.f))->gameObject();
    stick->knob->GetComponent<ui::Image>()->raycastTarget = false;
    stick_ = stick;
  } else if (mode == VehiclePackage::Button || fallback_) {
    left_ = Pad(root, "SteerLeft", "arrow_left", bottomLeft, 140.f, {40.f, 40.f});
    right_ = Pad(root, "SteerRight", "arrow_right", bottomLeft, 140.f, {210.f, 40.f});
  }
  if (fallback_) {
    ui::Text* notice = ui::MakeText(root, "TiltNotice", "No tilt sensor: using buttons", ui::TextStyle::Small);
    notice->GetComponent<ui::RectTransform>()->Place({0.5f, 1.f}, {600.f, 30.f}, {0.f, -96.f});
  }
}

void TouchControls::Update() {
  if (!canvas) return;
  if (!root_) shown_ = -1;  // taken down with its canvas's contents
  bool touching = VehiclePackage::mobileControls() || Input::touchScreenInUse();
  // -1 stands for no controls, so hiding them and switching modes go through the same comparison.
  int want = touching ? VehiclePackage::SteeringMode() : -1;
  if (want != shown_) {
    if (want < 0) Clear();
    else Build(want);
  }
  if (shown_ < 0) return;

  // Past this point the three pads exist, as Build makes them for every mode. The arrows may be
  // null and then report not held.
  Input::SetHeld(kSource, inputs::Throttle, gas_->pressed());
  Input::SetHeld(kSource, inputs::Brake, brake_->pressed());
  Input::SetHeld(kSource, inputs::Boost, boost_->pressed());
  Input::SetHeld(kSource, inputs::SteerLeft, left_ && left_->pressed());
  Input::SetHeld(kSource, inputs::SteerRight, right_ && right_->pressed());
  float steer = 0.f;
  if (stick_) {
    steer = stick_->steer;
  } else if (shown_ == VehiclePackage::Tilt && !fallback_) {
    // Landscape with the device's top to the left: tipping it right like a wheel turns its
    // y axis (pointing left) up, so gravity's pull away from the ground gains +y.
    steer = std::clamp(Input::acceleration().y / std::sin(glm::radians(fullTiltDegrees)), -1.f, 1.f);
  }
  // Written every frame, zero included. With the arrow buttons the axis stays at zero, which lets
  // DeviceControls treat them as digital steering.
  Input::SetAxis(kSource, inputs::SteerAxis, steer);
}

void TouchControls::OnDisable() { Clear(); }

}  // namespace sc
