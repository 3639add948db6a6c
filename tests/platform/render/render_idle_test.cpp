// Headed: the renderer draws a frame only when something in it changed, and the 3D part can
// draw below the window's resolution while the UI stays sharp. Skipped without an X server.
#include "platform/render/draw2d.h"
#include "headed_renderer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace sc {
namespace {

class RenderIdle : public testkit::HeadedRenderer {
 protected:
  void SetUp() override {
    HeadedRenderer::SetUp();
    if (IsSkipped()) return;
    renderer_->window().SetFrameCap(0);  // nothing here depends on pacing
    box_ = GameObject::Create("Box");
    box_->localPosition = {0, 1, 8};
    box_->AddComponent<MeshRenderer>()->mesh = Mesh::Box(glm::vec3(1.f));
    camera_ = GameObject::Create("MainCamera");
    camera_->tag = "MainCamera";
    camera_->AddComponent<Camera>();
    overlay_ = renderer_->AddOverlay(0, [this](glm::ivec2) { Draw2D::Quad({20, 20, 100, 40}, nullptr, {0, 0, 1, 1}, badge_); });
    pass_ = renderer_->AddWorldPass([](const ViewInfo&) {}, [this] { return effectRunning_; });
  }

  // Frames drawn over the next n frames.
  long Drawn(int n) {
    long before = renderer_->presentedFrames();
    world_.Frames(n);
    return renderer_->presentedFrames() - before;
  }

  GameObject* box_ = nullptr;
  GameObject* camera_ = nullptr;
  glm::vec4 badge_{1.f, 0.54f, 0.f, 1.f};
  bool effectRunning_ = false;
  Registration overlay_, pass_;
};

TEST_F(RenderIdle, AFrameIsDrawnOnlyWhenSomethingInItChanged) {
  EXPECT_GE(Drawn(2), 1);
  EXPECT_EQ(Drawn(4), 0) << "a still scene is shown once";

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a mesh moved", [&] { box_->localPosition.x += 0.5f; }},
      {"the camera turned", [&] { camera_->localRotation = glm::angleAxis(0.05f, glm::vec3(0, 1, 0)); }},
      {"an overlay's colour", [&] { badge_.g = 0.2f; }},
      {"the light", [&] { environment_->settings.sunColor *= 0.9f; }},
      {"a newer look", [&] { GameObject::Create("Newer")->AddComponent<Environment>(); }},
      {"a mesh's colour", [&] { box_->GetComponent<MeshRenderer>()->color = {0.2f, 0.5f, 0.9f, 1.f}; }},
  };
  for (const auto& [what, change] : changes) {
    change();
    EXPECT_EQ(Drawn(1), 1) << what;
    EXPECT_EQ(Drawn(3), 0) << what << ", then still";
  }

  box_->localPosition.x += 1e-7f;  // a rounding step of a still body: nothing anyone could see
  EXPECT_EQ(Drawn(2), 0);

  effectRunning_ = true;  // a live effect draws every frame
  EXPECT_EQ(Drawn(3), 3);
  effectRunning_ = false;
  EXPECT_EQ(Drawn(3), 1) << "the frame after the effect ends still shows it gone";
}

TEST_F(RenderIdle, AScreenshotOfAStillFrameShowsItAtAnyRenderScale) {
  for (float scale : {1.f, 0.5f}) {
    renderer_->SetRenderScale(scale);
    Drawn(2);
    EXPECT_EQ(Drawn(2), 0) << scale;
    std::filesystem::path shot = std::filesystem::current_path() / "render_idle.png";
    ASSERT_TRUE(renderer_->Screenshot(shot)) << "drawn again for the picture although nothing changed";
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px(stbi_load(shot.string().c_str(), &w, &h, nullptr, 3),
                                                       stbi_image_free);
    ASSERT_TRUE(px);
    ASSERT_EQ(w, 1280) << "the window's size, whatever the 3D part's";
    auto at = [&](int x, int y) { return glm::ivec3(px.get()[(y * w + x) * 3], px.get()[(y * w + x) * 3 + 1], px.get()[(y * w + x) * 3 + 2]); };
    // The overlay at full resolution: its edge is one sharp pixel step at any scale.
    EXPECT_EQ(at(20, 40), glm::ivec3(255, 138, 0)) << scale;
    EXPECT_NE(at(19, 40), glm::ivec3(255, 138, 0)) << scale;
    glm::ivec3 sky = at(640, 10);
    EXPECT_GT(sky.z, sky.x + 20) << "the sky is drawn at scale " << scale;
  }
  EXPECT_FLOAT_EQ(renderer_->renderScale(), 0.5f);
  renderer_->SetRenderScale(0.1f);
  EXPECT_FLOAT_EQ(renderer_->renderScale(), RenderSystem::kMinRenderScale) << "clamped";
}

}  // namespace
}  // namespace sc
