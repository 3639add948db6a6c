#pragma once
// A window for a test that draws: an X server of the test's own (Xvfb, Mesa's software GL) and a
// renderer in it on the test's engine. Declared before the world, so the server outlives the
// window. Where no server or no OpenGL window can start, Open gives nullptr and the test skips
// with whyNot():
//     testkit::HeadedWindow window;
//     testkit::World world;
//     RenderSystem* renderer = window.Open(world.engine());
//     if (!renderer) GTEST_SKIP() << window.whyNot();
#include "platform/core/engine.h"
#include "platform/render/render_system.h"
#include "testkit/xvfb.h"

#include <exception>
#include <string>
#include <utility>

namespace sc::testkit {

class HeadedWindow {
 public:
  explicit HeadedWindow(std::string screen = "1280x720") : x_(std::move(screen)) {
    if (x_.ok()) x_.Apply();
  }

  // Adds a renderer, whose window opens on this server, to `engine`.
  RenderSystem* Open(Engine& engine) {
    if (!x_.ok()) {
      why_ = "no X server: " + x_.whyNot();
      return nullptr;
    }
    try {
      return engine.AddSystem<RenderSystem>();
    } catch (const std::exception& e) {
      why_ = std::string("no OpenGL window: ") + e.what();
      return nullptr;
    }
  }
  const std::string& whyNot() const { return why_; }

 private:
  Xvfb x_;
  std::string why_;
};

}  // namespace sc::testkit
