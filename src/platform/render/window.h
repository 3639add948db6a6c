#pragma once
// The game window and its OpenGL 3.3 core context. Swap() paces frames: vsync where the driver
// offers it, and never faster than the frame cap, since some drivers accept a swap interval and
// still return at once (software GL under Xvfb), which would burn a core in an idle menu.
// Mesa's software rasterizer gets at most 4 threads unless LP_NUM_THREADS says otherwise: more
// cost wake-ups and memory and draw no faster at this game's sizes.
#include "platform/core/registration.h"
#include "platform/raster/image.h"

#include <glm/glm.hpp>

#include <string>

struct SDL_Window;

namespace sc {

class Window {
 public:
  // Throws std::runtime_error when there is no display or no OpenGL 3.3 core context.
  explicit Window(glm::ivec2 size = {1280, 720}, const std::string& title = "Stunt Car");
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The open window; nullptr in headless runs.
  static Window* current();

  static constexpr glm::ivec2 kMinimumSize{640, 360};

  glm::ivec2 size() const { return size_; }  // drawable pixels
  // SDL's window units: the size the UI is laid out for is size() over these on HiDPI screens.
  glm::ivec2 sizeInPoints() const;
  void SetSizeInPoints(glm::ivec2 size);  // the windowed size, at least kMinimumSize
  // From SDL's own flags, so what the window manager did shows too.
  bool fullscreen() const;
  void SetFullscreen(bool on);  // desktop fullscreen; F11 and Alt+Enter toggle it
  bool vsync() const { return vsync_; }
  void SetVsync(bool on);
  void SetIcon(const Image& icon);
  // Frames per second Swap() never exceeds; 0 lifts the cap (benchmarks measure raw frame time).
  void SetFrameCap(int fps) { frameCap_ = fps; }
  void Swap();
  // Paces a frame that shows nothing new as Swap() would, without presenting.
  void Wait();
  // Seconds from the end of the frame before's pacing to the end of the last Swap(): the
  // frame's own work, the game's included, as the display rate must hold it.
  double frameWork() const { return frameWork_; }
  // True once after the window system lost what was shown (exposed, resized): draw again.
  bool TakeDamage();
  SDL_Window* handle() const { return window_; }

  // 0 while no window's context exists; otherwise a number that is new for every context, so
  // GL objects made in an earlier context (which died with it) are made again rather than used.
  static unsigned contextGeneration();

 private:
  void UpdateSize();
  void Pace();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  glm::ivec2 size_{0};
  bool vsync_ = false;
  bool damaged_ = true;
  int frameCap_ = 60;
  double lastSwap_ = 0;  // seconds on the steady clock
  double paced_ = 0;     // when the last pacing ended
  double frameWork_ = 0;
  Registration listener_;
};

}  // namespace sc
