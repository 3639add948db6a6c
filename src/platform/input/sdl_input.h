#pragma once
// The devices of a windowed run. SdlInputSystem is the game's only SDL_PollEvent: each frame
// it polls every event, hands it to the window's listeners (DispatchSdlEvent: resize, F11),
// turns SDL_QUIT into Device::Quit(), and feeds Input through an SdlInputMapper. Headless runs
// don't create it; scripts feed Input directly.
//
// Keyboard, under source "keyboard" (by key position, so WASD works on any layout): the keys
//   of Input::bindings() (defaults: Up / W throttle, Down / S brake, Left / A steer_left,
//   Right / D steer_right, Space handbrake, Shift boost, Esc / P pause, Backspace back), and
//   the menu keys: the arrows ui_up, ui_down, ui_left and ui_right, Tab ui_next, Enter submit
//   (not with Alt: Alt+Enter is the fullscreen switch). Losing focus or minimising lets every
//   key go and clears Input::hasFocus(), which starts as the window's own focus.
// Text typed (SDL's text input: the layout's characters, input methods too) goes to
//   Input::AddText; a held Backspace repeats as a key press this frame, for text fields.
// Game controllers, under source "gamepad", opened when plugged in: right trigger the
//   "throttle" axis and left trigger the "brake" axis (0..1), left stick x the "steer" axis,
//   the bound buttons (defaults A boost, X handbrake, B back, Start pause, and the D-pad drives
//   as the arrows do: up throttle, down brake, left and right steer), and the menu
//   buttons: A submit; the D-pad and the left stick pushed past half way hold ui_up, ui_down,
//   ui_left and ui_right. Unplugging one lets its inputs go and counts in
//   Input::gamepadsUnplugged().
// Input::device() follows what was used last: a key or a left click, a gamepad button or a stick
// pushed past half way, a touch-screen finger.
// Touches: the left mouse button is finger -1 while held; SDL fingers keep their ids, their
// normalised positions scaled to the window's pixels. A touch that begins and ends within one
// frame is reported as Began, then Ended the next frame, so no tap is lost.
#include "platform/core/engine.h"
#include "platform/input/input.h"

#include <SDL.h>
#include <glm/glm.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace sc {

class Window;

class SdlInputMapper {
 public:
  // SDL's window coordinates (mouse events) and the drawable pixels Input reports in.
  void SetWindowSize(glm::ivec2 points, glm::ivec2 pixels);
  void BeginFrame();  // ages last frame's touches
  void Handle(const SDL_Event& event);
  void EndFrame();    // publishes touches and the pointer to Input

 private:
  struct Finger {
    Touch touch;
    bool endNextFrame = false;
  };
  Finger* FindFinger(long id);
  void Down(long id, glm::vec2 position);
  void MoveTo(long id, glm::vec2 position);
  void Up(long id, glm::vec2 position);
  void Key(SDL_Scancode key, bool down, bool alt);
  void Button(Uint8 button, bool down);
  void ReleaseAll(std::string_view source);
  void Hold(std::string_view source, std::string_view name, int code, bool down);
  glm::vec2 FromPoints(int x, int y) const;

  glm::vec2 pixelsPerPoint_{1.f};
  glm::vec2 pixels_{1280.f, 720.f};
  std::vector<Finger> fingers_;  // in the order they touched down
  glm::vec2 pointer_{0.f};
  float scroll_ = 0.f;
  // Keys and buttons holding each name, so two keys on one name let go only together.
  std::map<std::pair<std::string_view, std::string_view>, std::set<int>> holding_;  // (source, name)
};

class SdlInputSystem : public EngineSystem {
 public:
  explicit SdlInputSystem(Window& window);
  ~SdlInputSystem() override;
  void Input() override;
  // $XDG_CONFIG_HOME/stuntcar/gamecontrollerdb.txt (else ~/.config/...): gamepad mappings in
  // SDL's format, added at start when the file is there.
  static std::filesystem::path ControllerMappingsFile();
  // Adds the file's mappings for this system (lines for other platforms are passed over). One
  // information line says how many; when SDL refused lines, one error line names the file and
  // how many instead.
  static void LoadControllerMappings(const std::filesystem::path& file);

 private:
  Window& window_;
  SdlInputMapper mapper_;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  SDL_Sensor* accelerometer_ = nullptr;
  Uint32 subsystems_ = 0;  // the SDL subsystems this started
};

}  // namespace sc
