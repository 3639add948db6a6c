#pragma once
// Player input as the game sees it: named buttons and axes (keyboard, gamepad, scripts and
// on-screen controls all feed the same names) and touches (the mouse acts as one finger).
#include "platform/input/bindings.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Names the vehicle layer reads. Buttons are held/not held; axes are -1..1.
namespace inputs {
inline constexpr std::string_view Throttle = "throttle";
inline constexpr std::string_view Brake = "brake";
inline constexpr std::string_view SteerLeft = "steer_left";
inline constexpr std::string_view SteerRight = "steer_right";
inline constexpr std::string_view Handbrake = "handbrake";
inline constexpr std::string_view Boost = "boost";
inline constexpr std::string_view Pause = "pause";     // Esc / Start
inline constexpr std::string_view Back = "back";       // Backspace / B
inline constexpr std::string_view Restart = "restart";  // R / Back (Select)
// Moving the UI's focus and pressing the focused control: arrows, Tab and Enter; D-pad, stick, A.
inline constexpr std::string_view NavUp = "ui_up";
inline constexpr std::string_view NavDown = "ui_down";
inline constexpr std::string_view NavLeft = "ui_left";
inline constexpr std::string_view NavRight = "ui_right";
inline constexpr std::string_view NavNext = "ui_next";  // Tab
inline constexpr std::string_view Submit = "submit";
inline constexpr std::string_view SteerAxis = "steer";        // axis
inline constexpr std::string_view ThrottleAxis = "throttle";  // axis: trigger / stick
}  // namespace inputs

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What the player last used: a key or the mouse, a gamepad's button or stick, a touch-screen finger.
enum class InputDevice { KeysAndMouse, Gamepad, TouchScreen };

struct Touch {
  long fingerId = 0;
  glm::vec2 position{0.f};  // window pixels, origin top-left
  glm::vec2 deltaPosition{0.f};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // A name is held when any source holds it: a device, a script, an on-screen control.
  static bool Held(std::string_view name);
  // Became held since the frame began, even if it was let go again before the frame read it.
  static bool PressedThisFrame(std::string_view name);
  static float Axis(std::string_view name);  // strongest of the sources, -1..1

  // Sources set their own state under their own source id ("keyboard", "script", "touchui"...).
  static void SetHeld(std::string_view source, std::string_view name, bool held);
  static void SetAxis(std::string_view source, std::string_view name, float value);
  static void ClearSource(std::string_view source);

  // Touches of this frame (ended ones are reported for one frame).
  static const std::vector<Touch>& touches();
  static int touchCount();
  static void SetTouches(std::vector<Touch> touches);
  static glm::vec2 pointerPosition();  // last known mouse/finger position
  static float scrollDelta();          // wheel this frame
  static void SetPointer(glm::vec2 position, float scroll);

  // The device's accelerometer in g (1 = gravity), SDL's axes: x right, y up, z out of the
  // screen with the device in its natural orientation. Zero where there is none.
  static bool HasAccelerometer();
  static glm::vec3 acceleration();
  static void SetAccelerometer(bool present, glm::vec3 acceleration);

  // The keys and buttons the devices read (the defaults until the game sets its own).
  static const Bindings& bindings();
  static void SetBindings(Bindings bindings);
  // The key (scancode) and gamepad button pressed this frame, -1 for none: what a rebind takes.
  static int keyPressedThisFrame();
  static int buttonPressedThisFrame();
  static void SetPressedThisFrame(int scancode, int button);
  // Text typed this frame, UTF-8, as the keyboard layout and input method made it (what a text
  // field takes; keys held for driving or the menus are not affected).
  static const std::string& textThisFrame();
  static void AddText(std::string_view utf8);

  // The device last used, so hints name its keys or buttons. Keys and the mouse until another.
  static InputDevice device();
  static void SetDevice(InputDevice device);
  // From the last touch on a touch screen until a key, the mouse, a gamepad button or stick is
  // used: on-screen controls show only then.
  static bool touchScreenInUse() { return device() == InputDevice::TouchScreen; }
  // The window has the keyboard focus and is not minimised (always, headless).
  static bool hasFocus();
  static void SetFocus(bool focused);
  // Gamepads unplugged since the start: a count, so a reader that missed frames still sees one.
  static int gamepadsUnplugged();
  static void NoteGamepadUnplugged();

  // Called once per frame by the input system before it feeds new state.
  static void BeginFrame();
};

}  // namespace sc
