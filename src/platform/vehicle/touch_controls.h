#pragma once
// TouchControls: the on-screen driving controls of a mission, drawn on a Canvas in mobile mode
// (VehiclePackage::SetMobileControls) or while a touch screen is in use (Input::touchScreenInUse:
// from a touch until the next key or pad input) for the stored steering mode, and fed into the named
// inputs under source "touch". Pedals (gas, brake) and a boost button always; steering by
// left/right buttons, a steering wheel to turn, a joystick, or tilting the device. Without a
// tilt sensor, Tilt falls back to the buttons and says so on screen. A change of mode or of
// mobile mode shows on the next frame.
#include "platform/core/object.h"

#include <string_view>

namespace sc::ui {
class Canvas;
class Button;
}  // namespace sc::ui

namespace sc {

class SteerControl;

class TouchControls : public Component {
 public:
  static constexpr std::string_view kSource = "touch";
  // Tilt: the steering is full at this many degrees (device in landscape, its top to the left).
  float fullTiltDegrees = 25.f;

  Ref<ui::Canvas> canvas;  // where the controls go

  void Update() override;
  void OnDisable() override;

  int shownMode() const { return shown_; }  // -1 while nothing is shown
  bool tiltFallback() const { return fallback_; }

 private:
  void Build(int mode);
  void Clear();

  Ref<GameObject> root_;
  ui::Button* gas_ = nullptr;
  ui::Button* brake_ = nullptr;
  ui::Button* boost_ = nullptr;
  ui::Button* left_ = nullptr;
  ui::Button* right_ = nullptr;
  SteerControl* stick_ = nullptr;  // the wheel or the joystick
  int shown_ = -1;
  bool fallback_ = false;
};

}  // namespace sc
