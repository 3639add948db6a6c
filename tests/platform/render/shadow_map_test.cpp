// The sun's shadow map is drawn whole only when its light, its area or the still casters change;
// a moving caster is drawn into just its part of the map. Headed: a real window under Xvfb with
// Mesa's software GL; skipped where no X server can be started.
#include "headed_renderer.h"

#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sc {
namespace {

class ShadowMapHeaded : public testkit::HeadedRenderer {
 protected:
  void SetUp() override {
    HeadedRenderer::SetUp();
    if (IsSkipped()) return;
    renderer_->SetRenderScale(0.75f);
    environment_->settings.sunDirection = glm::normalize(glm::vec3(0.4f, -1.f, 0.3f));
    auto box = Mesh::Box(glm::vec3(1.f));
    Piece(Mesh::Plane({60.f, 60.f}), {0, 0, 20}, glm::vec3(1.f));
    for (int i = 0; i < 4; ++i) Piece(box, {-12.f + 8.f * i, 1.5f, 30}, {2, 3, 2});
    mover_ = Piece(box, {0, 1, 20}, {1.8f, 1.2f, 4});  // out of the near map's square: the sun's map has it
    GameObject* cam = GameObject::Create("MainCamera");
    cam->tag = "MainCamera";
    cam->localPosition = {0, 6, -6};
    cam->localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.35f, 1)), glm::vec3(0, 1, 0));
    camera_ = cam->AddComponent<Camera>();
  }

  GameObject* Piece(std::shared_ptr<Mesh> mesh, glm::vec3 at, glm::vec3 scale) {
    GameObject* g = GameObject::Create("Piece");
    g->localPosition = at;
    g->localScale = scale;
    g->AddComponent<MeshRenderer>()->mesh = std::move(mesh);
    return g;
  }

  // Moves the mover a step a frame for `frames` frames; the stats of the last.
  RenderStats Drive(int frames) {
    for (int i = 0; i < frames; ++i) {
      mover_->localPosition.x += 0.05f;
      world_.Frames(1);
    }
    return renderer_->stats();
  }

  std::vector<unsigned char> Shot(const std::string& name) {
    auto path = tmp_ / name;
    EXPECT_TRUE(renderer_->Screenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    std::vector<unsigned char> pixels(data, data + (data ? static_cast<size_t>(w) * h * 3 : 0));
    stbi_image_free(data);
    return pixels;
  }

  testkit::TempDir tmp_;
  GameObject* mover_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(ShadowMapHeaded, StillCastersAreDrawnAgainOnlyWhenTheLightOrTheirAreaChanges) {
  RenderStats s = Drive(1);
  EXPECT_TRUE(s.shadowWhole) << "the first frame draws it whole";
  EXPECT_EQ(s.shadowCasters, 6);
  Drive(40);  // the pieces have stood still long enough to stay in the map
  s = Drive(1);
  EXPECT_FALSE(s.shadowWhole);
  EXPECT_GE(s.shadowDrawn, 1) << "the mover";
  EXPECT_LT(s.shadowDrawn, 3) << "the mover and the ground under it, not the pillars";

  camera_->gameObject()->localPosition.z += 1.f;  // well inside the area the map covers
  EXPECT_FALSE(Drive(1).shadowWhole);
  camera_->gameObject()->localPosition.z += 300.f;
  EXPECT_TRUE(Drive(1).shadowWhole) << "the view left the map's area";
  camera_->gameObject()->localPosition.z -= 301.f;
  Drive(1);
  environment_->settings.sunDirection = glm::normalize(glm::vec3(-0.4f, -1.f, 0.3f));
  EXPECT_TRUE(Drive(1).shadowWhole) << "the sun turned";

  // Once the mover has stood still too, the next frame drawn draws the map whole, and the
  // ones after it leave the map as it is.
  world_.Frames(40);
  camera_->gameObject()->localPosition.y += 0.01f;
  world_.Frames(1);
  EXPECT_TRUE(renderer_->stats().shadowWhole);
  long shown = renderer_->presentedFrames();
  camera_->gameObject()->localPosition.y += 0.01f;
  world_.Frames(1);
  ASSERT_EQ(renderer_->presentedFrames(), shown + 1);
  EXPECT_EQ(renderer_->stats().shadowDrawn, 0);
}

TEST_F(ShadowMapHeaded, DrawnInPartsItShowsWhatItShowsDrawnWhole) {
  Drive(60);  // the pieces are still; the mover has been drawn in parts for a while
  mover_->localPosition.x += 4.f;  // a jump: its old place must be drawn again too
  Drive(1);
  ASSERT_FALSE(renderer_->stats().shadowWhole);
  std::vector<unsigned char> parts = Shot("parts.png");
  // Turning the sun away and back draws the map whole for the very same frame.
  glm::vec3 sun = environment_->settings.sunDirection;
  environment_->settings.sunDirection = glm::normalize(sun + glm::vec3(0.1f, 0, 0));
  world_.Frames(1);
  environment_->settings.sunDirection = sun;
  world_.Frames(1);
  ASSERT_TRUE(renderer_->stats().shadowWhole);
  std::vector<unsigned char> whole = Shot("whole.png");
  ASSERT_FALSE(parts.empty());
  ASSERT_EQ(parts.size(), whole.size());
  size_t differ = 0;
  for (size_t i = 0; i < parts.size(); ++i) differ += parts[i] != whole[i];
  EXPECT_EQ(differ, 0u) << "a shadow left behind or missing where the mover went";
}

}  // namespace
}  // namespace sc
