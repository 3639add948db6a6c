// The panel animation that waits for the loading screen, and the highlight tint.
#include "flow/loading_manager.h"
#include "menus/ui_animation.h"
#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/ui/graphic.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

// Counts how often the trigger took the animator into its "Fired" state.
constexpr const char* kController = R"({"layers": [{"name": "L", "default": "Idle",
  "states": {"Idle": {"clip": {"tracks": []}},
             "Fired": {"clip": {"length": 5, "tracks": [], "events": [{"time": 0, "target": "", "call": "Count"}]}}},
  "transitions": [{"from": "any", "to": "Fired", "trigger": "go"}]}]})";

// Checks when AnimatedObject fires its trigger around the life of the loading screen, and which
// colours ColorChanger sets. Each panel carries a counter that the clip's event at time 0 raises,
// so the count is the number of times the trigger took effect. SetUp builds a loading screen and
// two panels in one scene; destroying that screen is how a test ends the loading. The tests then
// compare both counts after a few frames.
class Counter : public Component {
 public:
  int fired = 0;
  void Awake() override { AnimationEvents::Register(*this, "Count", [this](float) { ++fired; }); }
};

Counter* MakePanel(const char* name, bool playOnEnable) {
  GameObject* g = GameObject::Create(name);
  auto* counter = g->AddComponent<Counter>();
  auto* animated = g->AddComponent<AnimatedObject>();
  animated->animator = g->AddComponent<Animator>(AnimatorController::Parse(kController, "test_controller"));
  animated->trigger = "go";
  animated->playOnEnable = playOnEnable;
  return counter;
}

class AnimatedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadingDetails::run().firstTime = false;  // the stand-in loading screen loads nothing
    world.MakeScene(1, [this](SceneBuild&) {
      GameObject* managers = GameObject::Create("Managers");
      auto* loading = managers->AddComponent<LoadingManager>();
      GameObject* screen = GameObject::Create("LoadingScreen");
      loading->LoadingDetail = screen->AddComponent<LoadingDetails>();
      loadingScreen = screen;
      for (bool playOnEnable : {false, true}) panels.push_back(MakePanel(playOnEnable ? "Replays" : "Once", playOnEnable));
    });
  }

  std::vector<int> Fired() const { return {panels[0]->fired, panels[1]->fired}; }

  testkit::World world;
  GameObject* loadingScreen = nullptr;
  std::vector<Counter*> panels;  // playOnEnable false, true
};

TEST_F(AnimatedObjectTest, PanelsAtStartFireOnceWhenTheLoadingScreenGoesThenOnEachShowingIfAsked) {
  world.Frames(20);
  EXPECT_EQ(Fired(), (std::vector<int>{0, 0}));  // under the loading screen
  EXPECT_FALSE(AnimatedObject::run().FirstTime);

  Destroy(loadingScreen);
  world.Frames(1);  // the screen is gone at the end of this frame
  world.Frames(2);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 1}));
  world.Frames(20);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 1}));

  for (Counter* p : panels) p->gameObject()->SetActive(false);
  world.Frames(1);
  for (Counter* p : panels) p->gameObject()->SetActive(true);
  world.Frames(2);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 2}));
}

TEST_F(AnimatedObjectTest, AnObjectMadeLaterFiresOnCreationAndOnceMoreWithNoLoadingScreen) {
  // The start panels are finished first, so the late one is made with FirstTime false and no
  // loading screen, the opposite of what they met.
  Destroy(loadingScreen);
  world.Frames(5);
  ASSERT_EQ(Fired(), (std::vector<int>{1, 1}));
  Counter* late = nullptr;
  world.MakeScene(2, [&](SceneBuild&) { late = MakePanel("Late", true); });
  world.Frames(1);
  EXPECT_EQ(late->fired, 1);  // on its creation
  world.Frames(2);
  EXPECT_EQ(late->fired, 2);  // and at its first check for the loading screen
}

// A run's first panels wait for its own loading screen, whatever the run before did: a second
// engine, as the next test is, starts on nothing of the first.
TEST(AnimatedObjectRuns, EachRunsFirstPanelsWaitForItsLoadingScreen) {
  for (int run = 0; run < 2; ++run) {
    testkit::World world;
    LoadingDetails::run().firstTime = false;  // the stand-in loading screen loads nothing
    Counter* panel = nullptr;
    GameObject* screen = nullptr;
    world.MakeScene(1, [&](SceneBuild&) {
      auto* loading = GameObject::Create("Managers")->AddComponent<LoadingManager>();
      screen = GameObject::Create("LoadingScreen");
      loading->LoadingDetail = screen->AddComponent<LoadingDetails>();
      panel = MakePanel("Replays", true);
    });
    world.Frames(5);
    EXPECT_EQ(panel->fired, 0) << "under run " << run << "'s loading screen";
    Destroy(screen);
    world.Frames(3);
    EXPECT_EQ(panel->fired, 1) << "run " << run;
  }
}

TEST(ColorChangerTest, DefaultIsWhiteWhateverTheImageHadBefore) {
  testkit::World world;
  ColorChanger* tint = nullptr;
  world.MakeScene(1, [&](SceneBuild&) {
    GameObject* g = GameObject::Create("Icon");
    // None of the four channels is 0 or 1, so neither result below can be mistaken for the colour
    // the image began with.
    g->AddComponent<ui::Image>()->color = {0.2f, 0.3f, 0.4f, 0.5f};
    tint = g->AddComponent<ColorChanger>();
  });
  tint->ChangeColor();
  // The test never assigns `image`; the component finds the one on its own object. The highlight
  // is opaque green, replacing the alpha as well.
  EXPECT_EQ(tint->image->color, glm::vec4(0.f, 1.f, 0.f, 1.f));
  tint->SetDefaultColor();
  EXPECT_EQ(tint->image->color, glm::vec4(1.f));
}

}  // namespace
}  // namespace sc
