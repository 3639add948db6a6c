// An unlit piece shows its colour as it is, whatever the light; a lit one of the same mesh beside
// it is shaded. Headed: skipped where no X server can be started.
#include "headed_renderer.h"

#include <stb_image.h>

#include <cstdlib>
#include <memory>

namespace sc {
namespace {

using UnlitHeaded = testkit::HeadedRenderer;

TEST_F(UnlitHeaded, AnUnlitPieceShowsItsOwnColourBesideALitOne) {
  renderer_->SetRenderScale(1.f);  // the copy up then changes no pixel
  auto box = Mesh::Box(glm::vec3(1.f));
  const glm::vec4 red(0.8f, 0.2f, 0.2f, 1.f);
  MeshRenderer* pieces[2];
  for (int i = 0; i < 2; ++i) {
    GameObject* g = GameObject::Create("Piece");
    g->localPosition = {i == 0 ? -1.5f : 1.5f, 1.f, 0.f};
    pieces[i] = g->AddComponent<MeshRenderer>();
    pieces[i]->mesh = box;
    pieces[i]->color = red;
  }
  pieces[1]->unlit = true;
  GameObject* cam = GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 1, -6};
  Camera* camera = cam->AddComponent<Camera>();
  world_.Frames(2);
  ASSERT_EQ(renderer_->stats().visible, 2);

  testkit::TempDir tmp;
  auto path = tmp / "unlit.png";
  ASSERT_TRUE(renderer_->Screenshot(path));
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  auto pixel = [&](glm::vec3 world) {
    glm::vec4 clip = camera->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * camera->ViewMatrix() *
                     glm::vec4(world, 1.f);
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(w));
    int y = static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(h));
    const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
    return glm::ivec3(p[0], p[1], p[2]);
  };
  // On each face toward the camera.
  glm::ivec3 lit = pixel({-1.5f, 1.2f, -1.f}), unlit = pixel({1.5f, 1.2f, -1.f});
  stbi_image_free(data);
  glm::ivec3 colour(204, 51, 51);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(unlit[c], colour[c], 2) << "channel " << c;
  EXPECT_GT(std::abs(lit.r - colour.r) + std::abs(lit.g - colour.g) + std::abs(lit.b - colour.b), 20)
      << "the lit piece is shaded";
}

}  // namespace
}  // namespace sc
