#pragma once
// The game window and its OpenGL 3.3 core context. Swap() paces frames: vsync where the driver
// offers it, and never faster than the frame cap, since some drivers accept a swap interval and
// still return at once (software GL under Xvfb), which would burn a core in an idle menu.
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

  glm::ivec2 size() const { return size_; }  // drawable pixels
  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);  // desktop fullscreen; F11 toggles it
  bool vsync() const { return vsync_; }
  // Frames per second Swap() never exceeds; 0 lifts the cap (benchmarks measure raw frame time).
  void SetFrameCap(int fps) { frameCap_ = fps; }
  void Swap();
  SDL_Window* handle() const { return window_; }

  // 0 while no window's context exists; otherwise a number that is new for every context, so
  // GL objects made in an earlier context (which died with it) are made again rather than used.
  static unsigned contextGeneration();

 private:
  void UpdateSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  glm::ivec2 size_{0};
  bool fullscreen_ = false;
  bool vsync_ = false;
  int frameCap_ = 60;
  double lastSwap_ = 0;  // seconds on the steady clock
  int listener_ = -1;
};

}  // namespace sc
