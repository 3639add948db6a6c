/*
 * Checks that a callback added to the renderer or the SDL event dispatch stops with the game
 * object that holds its Registration. A table gives each kind a way to add it and a way to make it
 * run, a frame or a dispatched event; the loop sees it called while the owner lives and silent
 * once the owner is destroyed.
 */
#include "headed_renderer.h"
#include "platform/render/sdl_events.h"

#include <functional>

namespace sc {
namespace {

// What a game object adds to the renderer and the window, held as its member.
struct Holder : Component {
  Registration entry;
};

using RegistrationsHeaded = testkit::HeadedRenderer;

TEST_F(RegistrationsHeaded, EachEntryEndsWithItsOwner) {
  int calls = 0;
  auto frame = [&] { world_.Frames(1); };
  const struct {
    const char* kind;
    std::function<Registration()> add;
    std::function<void()> run;
  } cases[] = {
      {"world pass", [&] { return renderer_->AddWorldPass([&](const ViewInfo&) { ++calls; }); }, frame},
      {"overlay", [&] { return renderer_->AddOverlay(0, [&](glm::ivec2) { ++calls; }); }, frame},
      {"SDL event listener", [&] { return AddSdlEventListener([&](const SDL_Event&) { ++calls; }); },
       [] {
         SDL_Event e{};
         e.type = SDL_USEREVENT;
         DispatchSdlEvent(e);
       }},
  };
  GameObject* camera = GameObject::Create("MainCamera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    GameObject* owner = GameObject::Create("Owner");
    owner->AddComponent<Holder>()->entry = c.add();
    calls = 0;
    c.run();
    EXPECT_GT(calls, 0);
    Destroy(owner);
    world_.Frames(1);
    // Reset only after the frame that follows Destroy, so that calls made while the owner was
    // still going do not count.
    calls = 0;
    c.run();
    EXPECT_EQ(calls, 0);
  }
}

}  // namespace
}  // namespace sc
