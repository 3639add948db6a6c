// A scene's look is an Environment in it: the newest enabled one holds, and it goes with its
// scene or its engine. Headed, the renderer draws the sky of the one that holds.
#include "headed_renderer.h"
#include "platform/core/scene.h"
#include "platform/render/components.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>

namespace sc {
namespace {

// One colour for top, horizon and bottom makes the sky the same wherever the camera looks, so a
// single pixel tells which environment holds.
Environment* MakeEnvironment(const char* name, glm::vec3 sky) {
  auto* environment = GameObject::Create(name)->AddComponent<Environment>();
  environment->settings.skyTop = environment->settings.skyHorizon = environment->settings.skyBottom = sky;
  return environment;
}

TEST(Environment, TheNewestEnabledOneHolds) {
  testkit::World world;
  EXPECT_EQ(Environment::current(), nullptr);
  Environment* first = MakeEnvironment("First", {1, 0, 0});
  Environment* second = MakeEnvironment("Second", {0, 1, 0});
  EXPECT_EQ(Environment::current(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Environment::current(), first);
  second->SetEnabled(true);
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Environment::current(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Environment::current(), nullptr);
}

TEST(Environment, AScenesLookUnloadsWithIt) {
  testkit::World world;
  Environment* below = MakeEnvironment("Below", {1, 0, 0});
  world.MakeScene(7, [](SceneBuild& b) { b.Step([] { MakeEnvironment("Over", {0, 1, 0}); }); });
  ASSERT_NE(Environment::current(), below) << "a scene loaded over another brings its look";
  SceneLoader::UnloadSceneAsync(7);
  // The unload is asynchronous and gets frames to finish in.
  world.Frames(2);
  EXPECT_EQ(Environment::current(), below);
}

TEST(Environment, EachEngineHasItsOwn) {
  {
    // The block ends the first engine before the second is made. The look is still in place just
    // before that, so only the engine's end can have cleared it.
    testkit::World first;
    MakeEnvironment("First", {1, 0, 0});
    ASSERT_TRUE(Environment::current());
  }
  testkit::World second;
  EXPECT_EQ(Environment::current(), nullptr) << "the last engine's look is gone with it";
}

class EnvironmentHeaded : public testkit::HeadedRenderer {
 protected:
  // The sky straight ahead in a fresh screenshot, 0..255.
  glm::ivec3 Sky() {
    world_.Frames(2);
    std::filesystem::path shot = tmp_.path() / "environment.png";
    // A failed shot gives a colour far from the pure ones expected, so it shows up as a mismatch
    // in ExpectSky.
    if (!renderer_->Screenshot(shot)) return glm::ivec3(-1);
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px(stbi_load(shot.string().c_str(), &w, &h, nullptr, 3),
                                                       stbi_image_free);
    if (!px) return glm::ivec3(-1);
    // Three bytes a pixel, as asked of stbi_load, and w pixels a row: the middle pixel starts at
    // (h / 2 x w + w / 2) x 3.
    const unsigned char* at = px.get() + (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    return {at[0], at[1], at[2]};
  }

  testkit::TempDir tmp_;
};

// Within a few steps of 255: the sun's glow may tint the sky a little.
void ExpectSky(glm::ivec3 seen, glm::ivec3 want, const char* what) {
  // The length is taken over all three channels together: off by 6 in each gives 10.4 and passes,
  // off by 7 gives 12.1 and fails.
  EXPECT_LE(glm::length(glm::vec3(seen - want)), 12.f) << what << ": " << seen.r << ", " << seen.g << ", " << seen.b;
}

TEST_F(EnvironmentHeaded, TheSkyIsThatOfTheEnvironmentThatHolds) {
  GameObject* cam = GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  // SetUp has made an environment of its own, which would hold here and hide the case of having
  // none.
  environment_->gameObject()->SetActive(false);
  ExpectSky(Sky(), glm::ivec3(RenderSettings{}.skyHorizon * 255.f), "none: the platform's plain sky");

  Environment* red = MakeEnvironment("Red", {1, 0, 0});
  ExpectSky(Sky(), {255, 0, 0}, "one look");
  Environment* green = MakeEnvironment("Green", {0, 1, 0});
  ExpectSky(Sky(), {0, 255, 0}, "a newer look over it");
  Destroy(green->gameObject());
  ExpectSky(Sky(), {255, 0, 0}, "the newer one gone");
  // Edited in place: the same environment still holds, so the renderer has to pick up its new
  // settings, not just a change of holder.
  red->settings.skyTop = red->settings.skyHorizon = red->settings.skyBottom = {0, 0, 1};
  ExpectSky(Sky(), {0, 0, 255}, "the look changed");
}

}  // namespace
}  // namespace sc
