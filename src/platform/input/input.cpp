/*
 * Keeps one engine's input state: sources write held names and axes under their own id, and reads
 * merge the sources by name. BeginFrame must run before the frame's new state is fed, because it
 * copies what is held then into heldLastFrame, and PressedThisFrame finds a press by comparing
 * against that copy. A press let go within the frame leaves no held name, so SetHeld stamps it
 * with the frame instead.
 */
#include "platform/input/input.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sc {
namespace {

// Which frame it is, as far as input can tell: the engine's frame, and the input systems'
// BeginFrame calls (worlds without an input system have only the engine's).
struct FrameId {
  long engine = 0;
  long begins = 0;
  bool operator==(const FrameId&) const = default;
};

// std::less<> lets the maps be searched with a string_view without building a string.
struct State {
  // A released name stays here as false; ClearSource removes it.
  std::map<std::string, std::map<std::string, bool, std::less<>>, std::less<>> held;   // source -> name
  std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> axes;  // source -> name
  std::set<std::string, std::less<>> heldLastFrame;
  // When each name last went from not held to held, and when it was let go in that same frame:
  // a press and release between two frames (a quick tap) still counts as pressed that frame.
  std::map<std::string, FrameId, std::less<>> pressedAt, tappedAt;
  long begins = 0;
  std::vector<Touch> touches;
  glm::vec2 pointer{0.f};
  float scroll = 0.f;
  bool hasAccelerometer = false;
  glm::vec3 acceleration{0.f};
  Bindings bindings;
  int keyPressed = -1, buttonPressed = -1;
  std::string text;
  InputDevice device = InputDevice::KeysAndMouse;
  bool focused = true;
  int unplugged = 0;
};

// The current engine's: what was held or touched in one run is never seen by the next.
State& state() { return Engine::Current().Service<State>(); }

// Two stamps are equal only when neither count has moved between them.
FrameId Now() { return {Time::frameCount(), state().begins}; }

}  // namespace

bool Input::Held(std::string_view name) {
  for (const auto& [src, names] : state().held) {
    auto it = names.find(name);
    if (it != names.end() && it->second) return true;
  }
  return false;
}

bool Input::PressedThisFrame(std::string_view name) {
  if (Held(name) && !state().heldLastFrame.contains(name)) return true;
  // A stamp from an earlier frame differs from Now(), so old taps need no clearing.
  auto tap = state().tappedAt.find(name);
  return tap != state().tappedAt.end() && tap->second == Now();
}

float Input::Axis(std::string_view name) {
  float best = 0.f;
  for (const auto& [src, names] : state().axes) {
    auto it = names.find(name);
    // Compared by size with the sign kept: -0.8 and 0.5 give -0.8, not their sum. On a tie the
    // first source in name order wins.
    if (it != names.end() && std::fabs(it->second) > std::fabs(best)) best = it->second;
  }
  return std::clamp(best, -1.f, 1.f);
}

void Input::SetHeld(std::string_view source, std::string_view name, bool held) {
  // Read before the write, so the change is judged over all sources: a gamepad press while the
  // keyboard already holds the name is no new press.
  const bool was = Held(name);
  auto& s = state().held;
  auto it = s.find(source);
  if (it == s.end()) it = s.emplace(std::string(source), std::map<std::string, bool, std::less<>>{}).first;
  it->second[std::string(name)] = held;
  if (was == Held(name)) return;
  const FrameId now = Now();
  // A release is a tap when its press carries the same stamp.
  if (!was) state().pressedAt[std::string(name)] = now;
  else if (auto p = state().pressedAt.find(name); p != state().pressedAt.end() && p->second == now)
    state().tappedAt[std::string(name)] = now;
}

void Input::SetAxis(std::string_view source, std::string_view name, float value) {
  auto& s = state().axes;
  auto it = s.find(source);
  if (it == s.end()) it = s.emplace(std::string(source), std::map<std::string, float, std::less<>>{}).first;
  it->second[std::string(name)] = value;
}

// Erases without stamping, so a press cut off here in its own frame does not count as a tap.
void Input::ClearSource(std::string_view source) {
  if (auto it = state().held.find(source); it != state().held.end()) state().held.erase(it);
  if (auto it = state().axes.find(source); it != state().axes.end()) state().axes.erase(it);
}

const std::vector<Touch>& Input::touches() { return state().touches; }
int Input::touchCount() { return static_cast<int>(state().touches.size()); }
void Input::SetTouches(std::vector<Touch> t) { state().touches = std::move(t); }
glm::vec2 Input::pointerPosition() { return state().pointer; }
float Input::scrollDelta() { return state().scroll; }
void Input::SetPointer(glm::vec2 p, float scroll) {
  state().pointer = p;
  state().scroll = scroll;
}

bool Input::HasAccelerometer() { return state().hasAccelerometer; }
glm::vec3 Input::acceleration() { return state().acceleration; }
void Input::SetAccelerometer(bool present, glm::vec3 acceleration) {
  state().hasAccelerometer = present;
  state().acceleration = present ? acceleration : glm::vec3(0.f);
}

const Bindings& Input::bindings() { return state().bindings; }
void Input::SetBindings(Bindings bindings) { state().bindings = std::move(bindings); }
int Input::keyPressedThisFrame() { return state().keyPressed; }
int Input::buttonPressedThisFrame() { return state().buttonPressed; }
void Input::SetPressedThisFrame(int scancode, int button) {
  // A negative code leaves the value alone, so a key event keeps the button noted earlier in the
  // frame; of two keys the later wins.
  if (scancode >= 0) state().keyPressed = scancode;
  if (button >= 0) state().buttonPressed = button;
}
InputDevice Input::device() { return state().device; }
void Input::SetDevice(InputDevice device) { state().device = device; }
bool Input::hasFocus() { return state().focused; }
void Input::SetFocus(bool focused) { state().focused = focused; }
int Input::gamepadsUnplugged() { return state().unplugged; }
void Input::NoteGamepadUnplugged() { ++state().unplugged; }

const std::string& Input::textThisFrame() { return state().text; }
// Appended, since one frame can bring several pieces of text.
void Input::AddText(std::string_view utf8) { state().text += utf8; }

void Input::BeginFrame() {
  State& s = state();
  // Makes the stamps of the frame before stale, even if the engine's count has not moved.
  ++s.begins;
  s.keyPressed = s.buttonPressed = -1;
  s.text.clear();
  s.heldLastFrame.clear();
  for (const auto& [src, names] : s.held)
    for (const auto& [n, h] : names)
      if (h) s.heldLastFrame.insert(n);
  // Touches and the pointer stay until they are set again; the wheel must not count twice.
  s.scroll = 0.f;
}

}  // namespace sc
