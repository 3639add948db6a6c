// Headed smoke test: a small course drawn by the real renderer under Xvfb with Mesa's
// software GL, checked through its screenshot. Skipped where no X server can be started.
#include "headed_renderer.h"
#include "platform/render/components.h"
#include "platform/render/draw2d.h"
#include "platform/render/render_system.h"
#include "platform/render/sdl_events.h"
#include "testkit/headed_window.h"
#include "testkit/testkit.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <string>

namespace sc {
namespace {

struct Pixels {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
  glm::vec3 At(glm::vec2 p) const {
    int x = std::clamp(static_cast<int>(p.x), 0, w - 1), y = std::clamp(static_cast<int>(p.y), 0, h - 1);
    const unsigned char* px = data.get() + (static_cast<size_t>(y) * w + x) * 3;
    return glm::vec3(px[0], px[1], px[2]) / 255.f;
  }
  // Average over a small square, so one pattern line or edge pixel does not decide.
  glm::vec3 Around(glm::vec2 p, int r = 3) const {
    glm::vec3 sum(0.f);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) sum += At(p + glm::vec2(dx, dy));
    return sum / static_cast<float>((2 * r + 1) * (2 * r + 1));
  }
};

float Luma(glm::vec3 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

MeshRenderer* Piece(const char* name, std::shared_ptr<Mesh> mesh, glm::vec3 at, glm::vec4 color,
                    std::string pattern = "", glm::vec3 scale = glm::vec3(1.f)) {
  GameObject* g = GameObject::Create(name);
  g->localPosition = at;
  g->localScale = scale;
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = color;
  r->pattern = std::move(pattern);
  return r;
}

TEST(RenderSmoke, DrawsACourseWithSkyShadowsAndOverlay) {
  testkit::HeadedWindow window("1920x1080");  // room for the large frame at the end
  testkit::World world;
  RenderSystem* renderer = window.Open(world.engine());
  if (!renderer) GTEST_SKIP() << window.whyNot();
  Environment* environment = testkit::PlainDaylight();

  auto unitBox = Mesh::Box(glm::vec3(1.f));
  Piece("Ground", Mesh::Plane({24.f, 200.f}), {0, 0, 80}, {0.36f, 0.38f, 0.42f, 1}, "grid");
  Piece("KerbLeft", unitBox, {-12.25f, 0.05f, 80}, glm::vec4(1), "kerb", {0.5f, 0.1f, 200.f});
  Piece("KerbRight", unitBox, {12.25f, 0.05f, 80}, glm::vec4(1), "kerb", {0.5f, 0.1f, 200.f});
  Piece("Car", unitBox, {0, 0.6f, 6}, {0.91f, 0.25f, 0.17f, 1}, "", {1.8f, 1.2f, 4.f});
  Piece("Post", unitBox, {3, 2, 10}, {0.95f, 0.96f, 0.97f, 1}, "", {0.5f, 4.f, 0.5f});
  Piece("Crate", unitBox, {-5, 1, 16}, {0.99f, 0.69f, 0.13f, 1}, "", glm::vec3(2.f));
  Piece("Hurdle", unitBox, {4, 1, 24}, {0.94f, 0.27f, 0.22f, 1}, "stripes", {4.f, 2.f, 0.6f});
  Piece("Ramp", Mesh::Wedge({6.f, 2.5f, 8.f}), {0, 0, 36}, {1.f, 0.54f, 0.f, 1}, "stripes");
  Piece("Pillar", Mesh::Cylinder(1.f, 4.f, 32), {-7, 2, 30}, {0.2f, 0.56f, 0.98f, 1});
  Piece("Ball", Mesh::Sphere(1.2f, 24), {7, 1.2f, 12}, {0.2f, 0.84f, 0.51f, 1});
  Piece("ArchLeft", unitBox, {-8, 3, 60}, glm::vec4(1), "checker", {1.f, 6.f, 1.f});
  Piece("ArchRight", unitBox, {8, 3, 60}, glm::vec4(1), "checker", {1.f, 6.f, 1.f});
  Piece("ArchTop", unitBox, {0, 6.5f, 60}, glm::vec4(1), "checker", {17.f, 1.f, 1.f});
  Piece("Gate", Mesh::Box({10.f, 0.3f, 0.3f}), {0, 4, 46}, {0.2f, 0.84f, 0.51f, 1})->unlit = true;

  GameObject* cam = GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 4.f, -3.f};
  cam->localRotation = glm::angleAxis(glm::radians(12.f), glm::vec3(1, 0, 0));
  Camera* camera = cam->AddComponent<Camera>();

  Registration overlay = renderer->AddOverlay(0, [](glm::ivec2) { Draw2D::Quad({20, 20, 100, 40}, nullptr, {0, 0, 1, 1}, {1.f, 0.54f, 0.f, 1.f}); });
  world.Frames(2);
  EXPECT_GT(renderer->stats().visible, 10);
  std::filesystem::path shot = std::filesystem::current_path() / "render_smoke.png";
  ASSERT_TRUE(renderer->Screenshot(shot));

  Pixels img;
  img.data.reset(stbi_load(shot.string().c_str(), &img.w, &img.h, nullptr, 3));
  ASSERT_TRUE(img.data);
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);

  // Sky at the top: blue over red, bright.
  glm::vec3 sky = img.Around({640, 30});
  EXPECT_GT(sky.b, sky.r + 0.1f);
  EXPECT_GT(sky.b, 0.6f);

  // The overlay's orange quad, drawn over the scene where it was asked to be.
  glm::vec3 badge = img.Around({70, 40});
  EXPECT_NEAR(badge.r, 1.f, 0.02f);
  EXPECT_NEAR(badge.g, 0.54f, 0.02f);
  EXPECT_NEAR(badge.b, 0.f, 0.02f);

  // Ground halfway along the post's shadow is darker than sunny ground on its other side.
  auto expectPostShadow = [camera, environment](const Pixels& img) {
    glm::ivec2 vp(img.w, img.h);
    glm::vec3 sun = environment->settings.sunDirection;
    glm::vec3 shadowTip = glm::vec3(sun.x, 0, sun.z) * (4.f / -sun.y);
    glm::vec3 postFoot(3, 0, 10);
    glm::vec3 shade = postFoot + shadowTip * 0.5f;
    glm::vec3 sunny = postFoot - shadowTip * 0.5f;
    float shaded = Luma(img.Around(camera->WorldToScreen(shade, vp)));
    float lit = Luma(img.Around(camera->WorldToScreen(sunny, vp)));
    EXPECT_LT(shaded, lit * 0.8f) << img.w << "x" << img.h << ": shadow " << shaded << " vs lit " << lit;
  };
  expectPostShadow(img);

  // Not blank: the course has many colours.
  int distinct = 0;
  glm::vec3 last(-1.f);
  for (int y = 0; y < img.h; y += 24)
    for (int xx = 0; xx < img.w; xx += 24) {
      glm::vec3 c = img.At({xx, y});
      if (glm::length(c - last) > 0.05f) ++distinct;
      last = c;
    }
  EXPECT_GT(distinct, 100);

  // A resize reported by SDL reaches the window, and the next frames fill the new size: a small
  // window (its shadow map smaller) and a large one (a larger map, read with more taps).
  for (glm::ivec2 size : {glm::ivec2(640, 360), glm::ivec2(1920, 1080)}) {
    SCOPED_TRACE(size.x);
    SDL_SetWindowSize(renderer->window().handle(), size.x, size.y);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.windowID = SDL_GetWindowID(renderer->window().handle());
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    DispatchSdlEvent(resized);
    EXPECT_EQ(renderer->window().size(), size);
    world.Frames(1);
    std::filesystem::path resizedShot = std::filesystem::current_path() / "render_smoke_resized.png";
    ASSERT_TRUE(renderer->Screenshot(resizedShot));
    Pixels again;
    again.data.reset(stbi_load(resizedShot.string().c_str(), &again.w, &again.h, nullptr, 3));
    ASSERT_TRUE(again.data);
    EXPECT_EQ(glm::ivec2(again.w, again.h), size);
    EXPECT_GT(again.Around({size.x / 2.f, 15}).b, 0.6f) << "sky across the top";
    expectPostShadow(again);
  }
}

}  // namespace
}  // namespace sc
