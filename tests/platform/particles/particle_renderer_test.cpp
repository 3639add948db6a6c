/*
 * Checks how particle systems turn into draw instances and then into pixels. Two tests step a
 * world by a fixed frame time and compare what BuildInstances returns with values worked out by
 * hand. The headed test plays six presets in a window, takes one screenshot with the emitters and
 * one with them switched off, and compares mean colours of the same patches. In each test the
 * world is built before Emitter adds objects to it.
 */
#include "platform/particles/particle_renderer.h"

#include "platform/core/engine.h"
#include "platform/particles/presets.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "platform/render/headed_renderer.h"
#include "testkit/testkit.h"
#include "testkit/headed_window.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <string>

namespace sc {
namespace {

// The seed is fixed so random choices repeat between runs. It is set before configure is called,
// so a callback that sets its own seed wins.
ParticleSystem* Emitter(const char* name, glm::vec3 at, const std::function<void(ParticleSystem&)>& configure) {
  BuildScope scope;
  GameObject* g = GameObject::Create(name);
  g->localPosition = at;
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->seed = 3;
  configure(*ps);
  return ps;
}

TEST(ParticleInstances, FarthestFirstPremultipliedAndAdditiveHasNoAlpha) {
  testkit::World world(0.125);
  // One particle born at time 0, without speed, in a box of zero size: it sits exactly on its
  // emitter, so the expected positions are the emitters' own.
  auto still = [](ParticleSystem& p) {
    p.rateOverTime = 0.f;
    p.startSpeed = 0.f;
    p.shape = EmitterShape::Box;
    p.boxSize = glm::vec3(0.f);
    p.startLifetime = 1.f;
    p.bursts = {{0.f, 1}};
    p.startColors = {{1.f, 0.5f, 0.f, 1.f}};
  };
  auto* near = Emitter("Near", {0, 0, 2}, [&](ParticleSystem& p) {
    still(p);
    p.blend = ParticleBlend::Additive;
    p.SetColorGradient(Gradient::Fade(glm::vec3(1.f)));
  });
  auto* far = Emitter("Far", {0, 0, 9}, [&](ParticleSystem& p) {
    still(p);
    p.blend = ParticleBlend::Alpha;
    p.simulationSpace = SimulationSpace::Local;
    // Falls from 2 to 0 over a life of 1 s, so at 0.25 s the size is 1.5.
    p.sizeOverLifetime.keys = {{0.f, 2.f}, {1.f, 0.f}};
  });
  far->gameObject()->localScale = glm::vec3(1.f);
  world.Frames(2);  // both particles 0.25 s old
  // A camera at the origin looking down +Z: eye space looks down -Z.
  glm::mat4 view = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f));
  far->gameObject()->localPosition.x = 3.f;  // a local-space particle moves with it
  // The near emitter is passed first, so a batch that starts with the far one shows the sort by
  // depth. No frame runs after the move to x = 3, so the instance must use the emitter's current
  // transform.
  auto batch = particles::BuildInstances({near, far}, view);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].position, glm::vec3(3, 0, 9));
  EXPECT_FLOAT_EQ(batch[0].size, 1.5f);
  EXPECT_EQ(batch[0].color, glm::vec4(1.f, 0.5f, 0.f, 1.f));
  EXPECT_EQ(batch[1].position, glm::vec3(0, 0, 2));
  EXPECT_EQ(batch[1].color, glm::vec4(0.75f, 0.375f, 0.f, 0.f)) << "faded to 0.75, premultiplied, adding";
}

// The sparks are born red. If the new gradient only multiplied that start colour, green and blue
// would stay 0; the checks ask for yellow's own ratios, so the gradient has to replace the colour
// of living particles.
TEST(ParticleInstances, TheGaragesGradientRecoloursSparksCompletely) {
  testkit::World world(0.125);
  auto* sparks = Emitter("Spark", {0, 0, 0}, [](ParticleSystem& p) { particles::Sparks(p, {1.f, 0.f, 0.f, 1.f}); });
  world.Frames(1);
  // Without particles the loop below would check nothing and pass.
  ASSERT_GT(sparks->particleCount(), 0u);
  // The car being switched to: its colour, opaque at birth, transparent at death.
  glm::vec3 yellow(1.f, 0.9f, 0.1f);
  sparks->SetColorGradient(Gradient::Fade(yellow));
  for (const auto& inst : particles::BuildInstances({sparks}, glm::mat4(1.f))) {
    float a = inst.color.r;  // premultiplied red of a fully red-channel colour is its alpha
    EXPECT_NEAR(inst.color.g, yellow.g * a, 1e-5f);
    EXPECT_NEAR(inst.color.b, yellow.b * a, 1e-5f);
    EXPECT_EQ(inst.color.a, 0.f) << "sparks add";
  }
}

struct Shot {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
  // Asks for three channels whatever the file holds, which the stride in Mean relies on. A failed
  // load leaves data null, so test it before calling Mean.
  explicit Shot(const std::filesystem::path& path) { data.reset(stbi_load(path.string().c_str(), &w, &h, nullptr, 3)); }
  // Mean colour over a screen rectangle.
  glm::vec3 Mean(glm::ivec2 from, glm::ivec2 to) const {
    glm::vec3 sum(0.f);
    // The far edges are excluded: {440, 20} to {840, 260} is 400 * 240 = 96000 pixels. The
    // rectangle is not clipped to the image, and an empty one would divide by zero.
    for (int y = from.y; y < to.y; ++y)
      for (int x = from.x; x < to.x; ++x) {
        const unsigned char* px = data.get() + (static_cast<size_t>(y) * w + x) * 3;
        sum += glm::vec3(px[0], px[1], px[2]) / 255.f;
      }
    return sum / static_cast<float>((to.x - from.x) * (to.y - from.y));
  }
};

TEST(ParticleRenderHeaded, PresetsDrawOverTheScene) {
  testkit::HeadedWindow window;
  testkit::World world(1.0 / 30.0);
  RenderSystem* renderer = window.Open(world.engine());
  if (!renderer) GTEST_SKIP() << window.whyNot();
  renderer->window().SetFrameCap(0);
  testkit::PlainDaylight();
  Registration pass = particles::InstallRenderer(*renderer);

  GameObject* ground = GameObject::Create("Ground");
  auto* mesh = ground->AddComponent<MeshRenderer>();
  mesh->mesh = Mesh::Plane({80.f, 80.f});
  mesh->color = {0.36f, 0.38f, 0.42f, 1.f};
  mesh->pattern = "grid";
  GameObject* cam = GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0.f, 2.5f, -9.f};
  cam->localRotation = glm::angleAxis(glm::radians(-8.f), glm::vec3(1, 0, 0));
  Camera* camera = cam->AddComponent<Camera>();

  // The order matters: sparks, confetti and fireworks are picked out below by index 2, 4 and 5.
  std::vector<ParticleSystem*> all = {
      Emitter("Fire", {-4.5f, 0.f, 0.f}, particles::Fire),
      Emitter("Smoke", {-4.5f, 1.2f, 0.3f}, particles::Smoke),
      Emitter("Sparks", {0.f, 1.f, -2.f}, [](ParticleSystem& p) { particles::Sparks(p, {1.f, 0.25f, 0.2f, 1.f}); }),
      Emitter("Dust", {2.5f, 0.1f, -3.f}, particles::Dust),
      Emitter("Confetti", {4.5f, 0.f, 0.f}, particles::Confetti),
      Emitter("Fireworks", {0.f, 0.f, 30.f}, particles::Fireworks),
  };
  // Sparks and confetti are short; give them a moment on screen when the picture is taken.
  world.Seconds(2.2);
  all[2]->Stop();
  all[2]->Clear();
  all[2]->Play();
  all[4]->Clear();
  all[4]->Stop();
  all[4]->Play();
  world.Seconds(0.35);
  std::filesystem::path shot = std::filesystem::current_path() / "particles_headed.png";
  ASSERT_TRUE(renderer->Screenshot(shot));

  for (ParticleSystem* ps : all) ps->gameObject()->SetActive(false);
  all[5]->gameObject()->Find("FireworksBurst")->SetActive(false);
  world.Frames(1);
  std::filesystem::path bare = std::filesystem::current_path() / "particles_headed_bare.png";
  ASSERT_TRUE(renderer->Screenshot(bare));

  Shot with(shot), without(bare);
  ASSERT_TRUE(with.data && without.data);
  glm::ivec2 vp(with.w, with.h);
  // Gives the corners of a square around a projected world point: r = 12 makes 24 by 24 pixels.
  auto around = [&](glm::vec3 world, int r) {
    glm::ivec2 c(camera->WorldToScreen(world, vp));
    return std::pair{c - r, c + r};
  };
  // Fire glows warm where it burns.
  auto [f0, f1] = around({-4.5f, 0.6f, 0.f}, 12);
  glm::vec3 fire = with.Mean(f0, f1), fireBare = without.Mean(f0, f1);
  EXPECT_GT(fire.r, fireBare.r + 0.2f);
  EXPECT_GT(fire.r, fire.b + 0.2f);
  // Red sparks brighten their patch, red first.
  auto [s0, s1] = around({0.f, 1.f, -2.f}, 40);
  glm::vec3 sparks = with.Mean(s0, s1) - without.Mean(s0, s1);
  EXPECT_GT(sparks.r, 0.03f);
  EXPECT_GT(sparks.r, sparks.b);
  // The fireworks change the sky above their launch point.
  glm::vec3 sky = with.Mean({440, 20}, {840, 260}) - without.Mean({440, 20}, {840, 260});
  // The length counts a change of either sign. The rectangle is in fixed pixels, so the picture
  // must be at least 840 wide and 260 high.
  EXPECT_GT(glm::length(sky), 0.01f);
}

}  // namespace
}  // namespace sc
