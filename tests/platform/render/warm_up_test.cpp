// Every lit program variant a loaded scene may draw is built when the scene has loaded, also
// for objects that are hidden or out of sight then, so none is built (and compiled by the
// software rasterizer) later, while driving. Headed: skipped where no X server can be started.
#include "headed_renderer.h"
#include "platform/core/scene.h"

namespace sc {
namespace {

using WarmUpHeaded = testkit::HeadedRenderer;

TEST_F(WarmUpHeaded, ALoadedSceneBuildsEveryVariantAtOnceAndNothingLater) {
  auto box = Mesh::Box(glm::vec3(1.f));
  GameObject* hidden = nullptr;
  GameObject* far = nullptr;
  world_.MakeScene(7, [&](SceneBuild& build) {
    build.Step([&] {
      GameObject* cam = GameObject::Create("MainCamera");
      cam->tag = "MainCamera";
      cam->localPosition = {0, 4, -8};
      cam->AddComponent<Camera>();
      GameObject* ground = GameObject::Create("Ground");
      ground->localScale = {40, 1, 40};
      ground->AddComponent<MeshRenderer>()->mesh = box;
      ground->GetComponent<MeshRenderer>()->pattern = "grid";
      // Shown later: a striped crate (inactive now) and a chequered arch out of sight.
      hidden = GameObject::Create("Crate");
      hidden->localPosition = {0, 1, 4};
      auto* crate = hidden->AddComponent<MeshRenderer>();
      crate->mesh = box;
      crate->pattern = "stripes";
      crate->translucent = true;
      hidden->SetActive(false);
      far = GameObject::Create("Arch");
      far->localPosition = {0, 1, -400};
      far->AddComponent<MeshRenderer>()->mesh = box;
      far->GetComponent<MeshRenderer>()->pattern = "checker";
    });
  });
  world_.Frames(1);
  EXPECT_GT(renderer_->stats().programsBuilt, 0);
  hidden->SetActive(true);
  far->localPosition = {0, 1, 6};  // into view, into the near map's square
  int built = 0;
  for (int i = 0; i < 10; ++i) {
    far->localPosition.z += 3.f;  // out again, and past the shadows
    world_.Frames(1);
    built += renderer_->stats().programsBuilt;
  }
  EXPECT_EQ(built, 0) << "a variant was left for a later frame";
}

}  // namespace
}  // namespace sc
