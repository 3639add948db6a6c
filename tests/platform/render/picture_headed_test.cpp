// Headed: a picture drawn on the CPU shades a face as the real renderer does under Xvfb, so the
// car pictures keep matching the 3D view. Skipped where no X server can be started.
#include "headed_renderer.h"
#include "platform/render/components.h"
#include "platform/render/picture.h"
#include "platform/render/render_system.h"
#include "testkit/headed_window.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace sc {
namespace {

TEST(PictureHeaded, ShadesAFaceAsTheRendererDoes) {
  testkit::HeadedWindow window;
  testkit::World world;
  RenderSystem* renderer = window.Open(world.engine());
  if (!renderer) GTEST_SKIP() << window.whyNot();
  renderer->SetRenderScale(1.f);
  RenderSettings& light = testkit::PlainDaylight()->settings;
  light.fogStart = light.fogEnd = 1e4f;  // pictures have no fog

  // A cube turned so that three of its faces show, each at its own angle to the sun.
  glm::quat turn =
      glm::angleAxis(glm::radians(35.f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(-20.f), glm::vec3(1, 0, 0));
  auto cube = Mesh::Box(glm::vec3(2.f));
  GameObject* g = GameObject::Create("Cube");
  g->localRotation = turn;
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = cube;
  r->color = {0.18f, 0.56f, 0.98f, 1.f};
  r->castShadows = false;
  GameObject* cam = GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 0, -7};
  cam->AddComponent<Camera>()->fieldOfView = 40.f;
  world.Frames(2);
  std::filesystem::path shot = std::filesystem::current_path() / "picture_headed.png";
  ASSERT_TRUE(renderer->Screenshot(shot));
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> frame(stbi_load(shot.string().c_str(), &w, &h, nullptr, 3), stbi_image_free);
  ASSERT_TRUE(frame);

  auto painted = std::make_shared<Mesh>(*cube);
  painted->colors.assign(painted->positions.size(), r->color);
  PictureView view;
  view.eye = {0, 0, -7};
  view.fieldOfView = 40.f;
  Image picture(w, h);
  DrawPicture(picture, {{painted, glm::mat4_cast(turn)}}, view, light);

  int compared = 0;
  for (int y = h / 4; y < h * 3 / 4; y += 7)
    for (int px = w / 4; px < w * 3 / 4; px += 7) {
      const uint8_t* p = picture.Pixel(px, y);
      if (p[3] < 255) continue;
      // Inside a face, away from its edges, where the two smooth differently.
      bool inner = true;
      auto same = [&](const uint8_t* n) {
        return n[3] == 255 && std::abs(n[0] - p[0]) + std::abs(n[1] - p[1]) + std::abs(n[2] - p[2]) <= 3;
      };
      for (int d : {-4, 4}) inner = inner && same(picture.Pixel(px + d, y)) && same(picture.Pixel(px, y + d));
      if (!inner) continue;
      const unsigned char* q = frame.get() + (static_cast<size_t>(y) * w + px) * 3;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(p[c], q[c], 4) << px << ", " << y << " channel " << c;
      ++compared;
    }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace sc
