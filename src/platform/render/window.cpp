#include "platform/render/window.h"

#include "platform/log/log.h"
#include "platform/render/sdl_events.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace sc {
namespace {

// Only ever counts up: a window opened after the first has closed gets generation 2, so a texture
// uploaded under 1 doesn't match it.
unsigned createdContexts = 0;
unsigned liveGeneration = 0;
Window* currentWindow = nullptr;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Read by the driver as it loads, so set before the first window. One thread more than there
// are cores: when our main thread or the X server takes a core, the others still have tiles to
// draw, rather than the frame waiting on the tiles of the thread that was put aside (on two
// cores, the slowest frames went from about 38 fps to about 50). A single core gains nothing.
void LimitSoftwareRasterizerThreads() {
  if (std::getenv("LP_NUM_THREADS")) return;
  // The affinity mask counts the cores this process may use, which can be fewer than the machine
  // has; 4 is assumed if the call fails. One core gives 1 thread, two give 3, and three or more
  // give 4.
  cpu_set_t cpus;
  int available = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 4;
  setenv("LP_NUM_THREADS", std::to_string(available > 1 ? std::min(available + 1, 4) : 1).c_str(), 0);
}

}  // namespace

unsigned Window::contextGeneration() { return liveGeneration; }
Window* Window::current() { return currentWindow; }

Window::Window(glm::ivec2 size, const std::string& title) {
  LimitSoftwareRasterizerThreads();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("no video: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws the 3D part into its own target
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    // Copied before the cleanup, whose SDL calls may replace the error text. A constructor that
    // throws gets no destructor call, so each failure path undoes the earlier steps itself.
    std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no window: " + error);
  }
  context_ = SDL_GL_CreateContext(window_);
  // epoxy_gl_version() is ten times the major version plus the minor, so 33 means 3.3. It needs a
  // current context, hence the null test first.
  if (!context_ || epoxy_gl_version() < 33) {
    std::string error = context_ ? "OpenGL 3.3 core is not available" : SDL_GetError();
    if (context_) SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no OpenGL context: " + error);
  }
  liveGeneration = ++createdContexts;
  currentWindow = this;
  SDL_SetWindowMinimumSize(window_, kMinimumSize.x, kMinimumSize.y);
  vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  Log::Info("OpenGL {} on {}, vsync {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)), vsync_ ? "on" : "off");
  UpdateSize();
  lastSwap_ = paced_ = Now();
  // The callback holds `this`, so it must be removed before the window goes. Key repeats are
  // ignored, or holding F11 would flip back and forth.
  listener_ = AddSdlEventListener([this](const SDL_Event& e) {
    bool altEnter = e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_F11 || altEnter))
      SetFullscreen(!fullscreen());
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_) &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
         e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)) {
      UpdateSize();
      damaged_ = true;
    }
  });
}

Window::~Window() {
  liveGeneration = 0;
  if (currentWindow == this) currentWindow = nullptr;
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Error("fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  UpdateSize();
  damaged_ = true;
}

// The desktop flag includes the plain fullscreen bit, so testing for any shared bit is true in
// both fullscreen modes.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

glm::ivec2 Window::sizeInPoints() const {
  glm::ivec2 points;
  SDL_GetWindowSize(window_, &points.x, &points.y);
  return points;
}

void Window::SetSizeInPoints(glm::ivec2 size) {
  size = glm::max(size, kMinimumSize);
  SDL_SetWindowSize(window_, size.x, size.y);
  UpdateSize();
}

void Window::SetVsync(bool on) {
  // A successful switch to interval 0 also returns 0, so `&& on` keeps that from reading as vsync
  // on.
  vsync_ = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on;
}

void Window::SetIcon(const Image& icon) {
  if (icon.Empty()) return;
  // The surface borrows the icon's pixels, so `icon` must outlive it; freeing the surface leaves
  // them alone.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width,
                                                            icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
  // Measured before Pace(), so the cap's sleep is left out, while time blocked inside
  // SDL_GL_SwapWindow counts.
  frameWork_ = Now() - paced_;
  if (frameCap_ > 0) Pace();
  paced_ = Now();
}

// Leaves frameWork_ as the last Swap() set it.
void Window::Wait() {
  Pace();
  paced_ = Now();
}

bool Window::TakeDamage() { return std::exchange(damaged_, false); }

void Window::Pace() {
  // Uncapped, an unchanged frame still waits a display frame rather than spin.
  double next = lastSwap_ + 1.0 / (frameCap_ > 0 ? frameCap_ : 60);
  // At a cap of 60 with lastSwap_ at 10.000, next is 10.0167. Arriving at 10.010 sleeps 6.7 ms and
  // records 10.0167 rather than the wake-up time, so oversleeping doesn't add up over frames;
  // arriving at 10.030 records 10.030.
  double now = Now();
  if (now < next) {
    std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
    lastSwap_ = next;
  } else {
    lastSwap_ = now;  // behind: pace from here rather than rush to catch up
  }
}

void Window::UpdateSize() { SDL_GL_GetDrawableSize(window_, &size_.x, &size_.y); }

}  // namespace sc
