#pragma once
// A real renderer in a window of an Xvfb of the test's own, on a fresh engine, in a plain light of
// the tests' own: the render tests that draw. Skipped where no X server or no OpenGL window can start.
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "testkit/headed_window.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc::testkit {

// The platform's default look with the sun at a slant, so that shadows fall to one side.
inline Environment* PlainDaylight() {
  auto* environment = GameObject::Create("Environment")->AddComponent<Environment>();
  environment->settings.sunDirection = glm::normalize(glm::vec3(0.45f, -1.f, 0.35f));
  return environment;
}

class HeadedRenderer : public ::testing::Test {
 protected:
  // Derived fixtures call it first and return when IsSkipped().
  void SetUp() override {
    renderer_ = window_.Open(world_.engine());
    if (!renderer_) GTEST_SKIP() << window_.whyNot();
    environment_ = PlainDaylight();
  }

  HeadedWindow window_;
  World world_;
  RenderSystem* renderer_ = nullptr;
  Environment* environment_ = nullptr;
};

}  // namespace sc::testkit
