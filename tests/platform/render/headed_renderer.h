#pragma once
// A real renderer in a window of an Xvfb of the test's own, on a fresh engine, with the day's
// look: the render tests that draw. Skipped where no X server or no OpenGL window can start.
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "testkit/testkit.h"
#include "testkit/xvfb.h"

#include <gtest/gtest.h>

namespace sc::testkit {

class HeadedRenderer : public ::testing::Test {
 protected:
  // Derived fixtures call it first and return when IsSkipped().
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << "no X server: " << x_.whyNot();
    x_.Apply();
    try {
      renderer_ = world_.engine().AddSystem<RenderSystem>();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL window: " << e.what();
    }
    RenderSettings::Current() = RenderSettings::Day();
  }

  Xvfb x_;
  World world_;
  RenderSystem* renderer_ = nullptr;
};

}  // namespace sc::testkit
