/*
 * Turns SDL events into the names, axes and touches that Input serves. Once a frame
 * SdlInputSystem::Input starts a new frame in Input and in the mapper, passes on the window's
 * size, drains SDL's queue through Handle and ends with EndFrame. Keys, buttons and axes reach
 * Input as their events come, while fingers, pointer and wheel gather in the mapper until EndFrame
 * hands them over. holding_ remembers which physical codes hold each name, so two keys on one
 * action do not release each other. The system owns the open gamepads and the sensor.
 */
#include "platform/input/sdl_input.h"

#include "platform/device/device.h"
#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/render/sdl_events.h"
#include "platform/render/window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

namespace sc {
namespace {

constexpr size_t kMaxMappingsBytes = 16 << 20;  // the community's whole list is under 1 MB
constexpr std::string_view kKeyboard = "keyboard";
constexpr std::string_view kGamepad = "gamepad";
constexpr long kMouseFinger = -1;
constexpr float kStickDeadZone = 0.15f;

// Menu keys and buttons, fixed so a player who rebinds everything can still work the menus;
// the arrows also drive when they are bound (the defaults).
std::string_view MenuKeyName(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_UP: return inputs::NavUp;
    case SDL_SCANCODE_DOWN: return inputs::NavDown;
    case SDL_SCANCODE_LEFT: return inputs::NavLeft;
    case SDL_SCANCODE_RIGHT: return inputs::NavRight;
    case SDL_SCANCODE_TAB: return inputs::NavNext;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return inputs::Submit;
    default: return {};
  }
}

std::string_view MenuButtonName(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return inputs::Submit;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return inputs::NavUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return inputs::NavDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return inputs::NavLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return inputs::NavRight;
    default: return {};
  }
}

// The stick moves the focus once it is pushed this far; codes apart from every button's.
constexpr float kStickNavigate = 0.5f;
// The axis number is added: 1000 for the left stick's X, 1001 for its Y. Buttons are Uint8, so at
// most 255.
constexpr int kStickCode = 1000;

// The platform field of a gamepad mapping line ("platform:Linux,"); empty when it has none.
std::string_view PlatformOf(std::string_view line) {
  constexpr std::string_view kField = "platform:";
  size_t at = line.find(kField);
  if (at == std::string_view::npos) return {};
  std::string_view value = line.substr(at + kField.size());
  // With no comma after the value, find gives npos and substr takes the rest of the line.
  return value.substr(0, value.find(','));
}

bool SameNoCase(std::string_view a, std::string_view b) {
  // Equal sizes first: the length bounds the compare, as a view need not end in a null.
  return a.size() == b.size() && SDL_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// -32768 / 32767 falls just below -1, hence the clamp.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f); }

float DeadZone(float v) {
  if (std::fabs(v) < kStickDeadZone) return 0.f;
  // Rescaled so the output starts from 0 at the zone's edge, without a jump: 0.575 gives 0.425 /
  // 0.85 = 0.5, and 1 stays 1.
  return std::copysign((std::fabs(v) - kStickDeadZone) / (1.f - kStickDeadZone), v);
}

}  // namespace

// ---- SdlInputMapper ----

void SdlInputMapper::SetWindowSize(glm::ivec2 points, glm::ivec2 pixels) {
  // At least 1 on each side, so a zero size cannot divide by zero. 800 points over 1600 pixels
  // give 2, and a mouse at x = 100 lands on pixel 200.
  pixels_ = glm::vec2(glm::max(pixels, glm::ivec2(1)));
  pixelsPerPoint_ = pixels_ / glm::vec2(glm::max(points, glm::ivec2(1)));
}

glm::vec2 SdlInputMapper::FromPoints(int x, int y) const { return glm::vec2(x, y) * pixelsPerPoint_; }

SdlInputMapper::Finger* SdlInputMapper::FindFinger(long id) {
  for (Finger& f : fingers_)
    if (f.touch.fingerId == id) return &f;
  return nullptr;
}

void SdlInputMapper::BeginFrame() {
  // Ended touches were handed out by the last EndFrame and go first; a deferred end turned into
  // Ended below then lives through this frame.
  std::erase_if(fingers_, [](const Finger& f) {
    return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
  });
  for (Finger& f : fingers_) {
    f.touch.deltaPosition = glm::vec2(0.f);
    f.touch.phase = f.endNextFrame ? TouchPhase::Ended : TouchPhase::Stationary;
    f.endNextFrame = false;
  }
  scroll_ = 0.f;
}

void SdlInputMapper::Down(long id, glm::vec2 position) {
  pointer_ = position;
  if (Finger* f = FindFinger(id)) {
    // Lifted and put down again within a frame: the lift is reported first.
    if (f->touch.phase != TouchPhase::Ended) return;
    std::erase_if(fingers_, [&](const Finger& g) { return g.touch.fingerId == id; });
  }
  Finger f;
  f.touch = {id, position, glm::vec2(0.f), TouchPhase::Began};
  fingers_.push_back(f);
}

void SdlInputMapper::MoveTo(long id, glm::vec2 position) {
  pointer_ = position;
  Finger* f = FindFinger(id);
  // The mouse moves without a button down too: that updates the pointer alone.
  if (!f || f->touch.phase == TouchPhase::Ended) return;
  // Summed, as one frame can bring several moves: 10 to 14 to 20 gives 10.
  f->touch.deltaPosition += position - f->touch.position;
  f->touch.position = position;
  // A touch that began this frame keeps Began, or its start would go unseen.
  if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
}

void SdlInputMapper::Up(long id, glm::vec2 position) {
  pointer_ = position;
  Finger* f = FindFinger(id);
  if (!f) return;
  f->touch.deltaPosition += position - f->touch.position;
  f->touch.position = position;
  // Down and up within one frame: Began is reported now and Ended in the next frame, so a quick
  // tap shows both.
  if (f->touch.phase == TouchPhase::Began) f->endNextFrame = true;
  else f->touch.phase = TouchPhase::Ended;
}

void SdlInputMapper::Hold(std::string_view source, std::string_view name, int code, bool down) {
  // With W and Up both down on throttle, letting W go leaves Up in the set and the name held. A
  // repeated down or an unmatched up changes nothing.
  auto& codes = holding_[{source, name}];
  if (down) codes.insert(code);
  else codes.erase(code);
  Input::SetHeld(source, name, !codes.empty());
}

void SdlInputMapper::Key(SDL_Scancode key, bool down, bool alt) {
  // One key can feed two names: by default the up arrow holds throttle and ui_up.
  if (std::string_view name = Input::bindings().ActionOfKey(key); !name.empty()) Hold(kKeyboard, name, key, down);
  // Alt+Enter is the fullscreen switch, not a press of the focused control.
  std::string_view menu = MenuKeyName(key);
  // Only the press is held back; the release goes through, so an Enter pressed before Alt does not
  // stay held.
  if (!menu.empty() && !(down && alt && menu == inputs::Submit)) Hold(kKeyboard, menu, key, down);
}

void SdlInputMapper::Button(Uint8 button, bool down) {
  if (std::string_view name = Input::bindings().ActionOfButton(button); !name.empty()) Hold(kGamepad, name, button, down);
  if (std::string_view menu = MenuButtonName(button); !menu.empty()) Hold(kGamepad, menu, button, down);
}

void SdlInputMapper::ReleaseAll(std::string_view source) {
  // Both records must go: a code left here for W would keep throttle held after a later press and
  // release of Up.
  std::erase_if(holding_, [source](const auto& h) { return h.first.first == source; });
  Input::ClearSource(source);
}

void SdlInputMapper::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also sends mouse events made from touches under this id; the finger events cover those
      // already.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        Input::SetDevice(InputDevice::KeysAndMouse);
        Down(kMouseFinger, FromPoints(e.button.x, e.button.y));
      }
      else Up(kMouseFinger, FromPoints(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      MoveTo(kMouseFinger, FromPoints(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports the opposite sign; this undoes it.
      scroll_ += e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
      break;
    case SDL_FINGERDOWN:
      Input::SetDevice(InputDevice::TouchScreen);
      // SDL gives finger positions as 0..1 of the window: x = 0.5 on 1600 pixels is 800.
      Down(static_cast<long>(e.tfinger.fingerId), glm::vec2(e.tfinger.x, e.tfinger.y) * pixels_);
      break;
    case SDL_FINGERMOTION:
      MoveTo(static_cast<long>(e.tfinger.fingerId), glm::vec2(e.tfinger.x, e.tfinger.y) * pixels_);
      break;
    case SDL_FINGERUP:
      Up(static_cast<long>(e.tfinger.fingerId), glm::vec2(e.tfinger.x, e.tfinger.y) * pixels_);
      break;
    case SDL_TEXTINPUT:
      Input::AddText(e.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held Backspace repeats for a text field; every other key counts once.
      if (e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) Input::SetPressedThisFrame(SDL_SCANCODE_BACKSPACE, -1);
      if (e.key.repeat) break;
      if (e.type == SDL_KEYDOWN) {
        // Noted for unbound keys too, so a rebind can take them.
        Input::SetPressedThisFrame(e.key.keysym.scancode, -1);
        Input::SetDevice(InputDevice::KeysAndMouse);
      }
      Key(e.key.keysym.scancode, e.type == SDL_KEYDOWN, (e.key.keysym.mod & KMOD_ALT) != 0);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          Input::SetFocus(false);
          // Held keys are let go at once, so driving does not go on without focus. The gamepad's
          // names stay.
          ReleaseAll(kKeyboard);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          Input::SetFocus(true);
          break;
        default:
          break;
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      float v = AxisValue(e.caxis.value);
      if (std::fabs(v) > kStickNavigate) Input::SetDevice(InputDevice::Gamepad);
      // Triggers have no dead zone; a negative value counts as 0.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) Input::SetAxis(kGamepad, inputs::ThrottleAxis, std::max(v, 0.f));
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) Input::SetAxis(kGamepad, inputs::Brake, std::max(v, 0.f));
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Input::SetAxis(kGamepad, inputs::SteerAxis, DeadZone(v));
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
        const int code = kStickCode + e.caxis.axis;
        // Both directions are set on each motion, so a swing from -0.7 to 0.7 releases left and
        // holds right, and 0.2 releases both. SDL's Y grows downward, so negative is up. The raw
        // value is tested, not the dead-zoned one.
        Hold(kGamepad, x ? inputs::NavLeft : inputs::NavUp, code, v < -kStickNavigate);
        Hold(kGamepad, x ? inputs::NavRight : inputs::NavDown, code, v > kStickNavigate);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        Input::SetPressedThisFrame(-1, e.cbutton.button);
        Input::SetDevice(InputDevice::Gamepad);
      }
      Button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // All gamepads share one source, so names held on another one are let go too.
      ReleaseAll(kGamepad);
      Input::NoteGamepadUnplugged();
      break;
    default:
      break;
  }
}

void SdlInputMapper::EndFrame() {
  std::vector<Touch> touches;
  touches.reserve(fingers_.size());
  for (const Finger& f : fingers_) touches.push_back(f.touch);
  Input::SetTouches(std::move(touches));
  Input::SetPointer(pointer_, scroll_);
}

// ---- SdlInputSystem ----

std::filesystem::path SdlInputSystem::ControllerMappingsFile() {
  std::filesystem::path dir = Device::ConfigHome();
  // An empty result tells LoadControllerMappings that there is nowhere to look.
  return dir.empty() ? dir : dir / "stuntcar" / "gamecontrollerdb.txt";
}

void SdlInputSystem::LoadControllerMappings(const std::filesystem::path& file) {
  if (file.empty()) return;
  files::FileError error;
  auto text = files::ReadRegular(file, kMaxMappingsBytes, error);
  if (!text) {
    if (!error.absent) Log::Error("Input: cannot read {}: {}", file.string(), error.why);
    return;
  }
  std::istringstream in(*text);
  // Line by line, as SDL's own loader reads the file, to count what it would drop in silence.
  const std::string_view platform = SDL_GetPlatform();
  // number counts all lines, comments and blanks included, so firstRefused matches what an editor
  // shows.
  int added = 0, refused = 0, firstRefused = 0, number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string_view on = PlatformOf(line);
    if (!on.empty() && !SameNoCase(on, platform)) continue;  // for another system
    // SDL's loader drops a line that names no platform too.
    if (!on.empty() && SDL_GameControllerAddMapping(line.c_str()) >= 0) ++added;
    else if (refused++ == 0) firstRefused = number;
  }
  // Refusals make one message for the file, not one per line. A mapping that replaced a known one
  // counts as added, since SDL returns 0 for it.
  if (refused > 0)
    Log::Error("Input: {}: {} line{} refused (the first is line {}; each needs a GUID, a name, the mapping and "
               "platform:{}); {} gamepad mapping{} added",
               file.string(), refused, refused == 1 ? "" : "s", firstRefused, platform, added, added == 1 ? "" : "s");
  else
    Log::Info("Input: {} gamepad mappings from {}", added, file.string());
}

SdlInputSystem::SdlInputSystem(Window& window) : window_(window) {
  // Controllers plugged in already arrive as device-added events on the first poll.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    // Records what started, so the destructor quits just that.
    subsystems_ |= SDL_INIT_GAMECONTROLLER;
    // Read before the first poll, so gamepads opened there find their mappings in place.
    LoadControllerMappings(ControllerMappingsFile());
  }
  else Log::Error("Input: no game controllers: {}", SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    subsystems_ |= SDL_INIT_SENSOR;
    for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
  }
  Input::SetAccelerometer(accelerometer_ != nullptr, glm::vec3(0.f));
  // A new window has no focus until the window system gives it (a FOCUS_GAINED event), and may
  // never get it.
  Input::SetFocus((SDL_GetWindowFlags(window_.handle()) & SDL_WINDOW_INPUT_FOCUS) != 0);
}

SdlInputSystem::~SdlInputSystem() {
  // Devices are closed before their subsystems are shut down.
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
  if (accelerometer_) SDL_SensorClose(accelerometer_);
  SDL_QuitSubSystem(subsystems_);
  Input::SetAccelerometer(false, glm::vec3(0.f));
  // The state belongs to the engine, not to this object, so what is still held must be cleared
  // here.
  Input::ClearSource(kKeyboard);
  Input::ClearSource(kGamepad);
  Input::SetFocus(true);  // as in headless runs
}

void SdlInputSystem::Input() {
  // Before ::, the name Input finds the class, not this method.
  Input::BeginFrame();
  glm::ivec2 points;
  SDL_GetWindowSize(window_.handle(), &points.x, &points.y);
  mapper_.SetWindowSize(points, window_.size());
  mapper_.BeginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    DispatchSdlEvent(e);
    switch (e.type) {
      case SDL_QUIT:
        Device::Quit();
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // `which` is a device index here but an instance id in the removed event, so the map is
        // keyed by instance id.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
          controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
          SDL_GameControllerClose(it->second);
          controllers_.erase(it);
        }
        break;
      default:
        break;
    }
    mapper_.Handle(e);
  }
  mapper_.EndFrame();
  if (accelerometer_) {
    float data[3] = {0, 0, 0};
    // SDL reports m/s²; dividing by 9.80665 gives g. If the read fails, the last value stays.
    if (SDL_SensorGetData(accelerometer_, data, 3) == 0)
      Input::SetAccelerometer(true, glm::vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY);
  }
}

}  // namespace sc
