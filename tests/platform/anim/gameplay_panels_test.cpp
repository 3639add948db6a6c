// The mission panels' controller in content/anim, driven by the ten trigger names the mission
// code fires, on a tree named as the gameplay scene names it.
#include "anim_fixture.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

using animtest::Panel;

constexpr double kFrame = 1.0 / 60.0;
// SetUp builds one object per name, and the controller finds its targets by path, so a name that
// differs from the content file leaves tracks unbound.
const char* const kPanels[] = {"PausePanel",         "MissionCompletePanel", "MissionFailedPanel",
                               "RespawnAdPanel",     "OneMoreChancePanel",   "FadeEffect"};

// Gives each test a fresh tree of hidden panels bound to the shipped controller, at a rest height
// of 20. The world is declared before the rig, so it is made first and destroyed last.
class GameplayPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before loading and binding, so that whatever they log is still there for the first
    // test to look at.
    Log::ClearHistory();
    rig = animtest::MakeRig(AnimatorController::Load("gameplay_panels"),
                            {"OnPausePanelOpen", "OnPausePanelClose", "OnMissionCompletePanelOpen", "OnFailPanelOpen",
                             "PlaySFX"},
                            [](GameObject* root) {
                              for (const char* name : kPanels) Panel(name, root, {0.f, 20.f});
                            });
  }
  // The pause test leaves the time scale at 0. Resetting here also works when a failed ASSERT ends
  // a test early.
  void TearDown() override { Time::SetTimeScale(1.f); }

  // The helpers below use the result without a null check, so the name must be one from kPanels.
  GameObject* panel(const char* name) const { return rig.root->Find(name); }
  float alpha(const char* name) const { return panel(name)->GetComponent<ui::CanvasGroup>()->alpha; }
  float y(const char* name) const { return panel(name)->GetComponent<ui::RectTransform>()->anchoredPosition.y; }
  bool shown(const char* name) const { return panel(name)->activeSelf(); }
  void Fire(const char* trigger) { rig.animator->SetTrigger(trigger); }

  testkit::World world{kFrame};
  animtest::Rig rig;
};

TEST_F(GameplayPanels, BindsCleanlyReactsToTheTenTriggersAndStartsHidden) {
  EXPECT_FALSE(Log::HistoryContains("anim/gameplay_panels.json")) << "every path binds";
  // TriggerIndex is negative for an unknown name. The spelling counts, capitals included, and a
  // misspelt trigger would otherwise just be ignored at run time.
  for (const char* t : {"openpause", "closepause", "openmissioncomplete", "openmissionfailed", "closemissionfailed",
                        "openRespawnAd", "closeRespawnAd", "oneMoreChance", "closeOneMoreChance", "fadeEffect"})
    EXPECT_GE(rig.animator->controller().TriggerIndex(t), 0) << t;
  EXPECT_EQ(rig.animator->updateMode, AnimatorUpdateMode::UnscaledTime);
  for (const char* name : kPanels) EXPECT_FALSE(shown(name)) << name;
}

TEST_F(GameplayPanels, PauseOpensAndClosesAtTimeScaleZero) {
  // With scaled time stopped, the panel can move only because this controller runs on unscaled
  // time.
  Time::SetTimeScale(0.f);
  Fire("openpause");
  // Caught halfway through the opening: already visible, not yet fully opaque, and still below its
  // rest height.
  world.Seconds(0.1);
  EXPECT_TRUE(shown("PausePanel"));
  EXPECT_GT(alpha("PausePanel"), 0.5f);
  EXPECT_LT(alpha("PausePanel"), 1.f);
  EXPECT_LT(y("PausePanel"), 20.f) << "slides up into place";
  EXPECT_EQ(rig.receiver->Count("OnPausePanelOpen"), 1);
  world.Seconds(0.2);
  EXPECT_EQ(alpha("PausePanel"), 1.f);
  EXPECT_EQ(y("PausePanel"), 20.f);

  Fire("closepause");
  world.Seconds(0.1);
  EXPECT_TRUE(shown("PausePanel"));
  EXPECT_LT(alpha("PausePanel"), 0.5f);
  // 0.2 s after the close trigger the panel is switched off, not merely transparent.
  world.Seconds(0.1);
  EXPECT_FALSE(shown("PausePanel"));
  EXPECT_EQ(rig.receiver->Count("OnPausePanelClose"), 1);
  EXPECT_EQ(y("PausePanel"), 20.f) << "back at rest for the next opening";
}

TEST_F(GameplayPanels, FadeGoesToBlackAndBackInThreeTenthsEachWay) {
  Fire("fadeEffect");
  struct Row {
    double at;
    float alpha;
  };
  double t = 0;
  // Times count from the trigger, so the loop steps the difference. The third row is on the way
  // back, which is why it expects the same 0.5 as the first.
  for (Row r : {Row{0.15, 0.5f}, Row{0.3, 1.f}, Row{0.45, 0.5f}}) {
    world.Seconds(r.at - t);
    t = r.at;
    EXPECT_TRUE(shown("FadeEffect")) << r.at;
    // An even fade over 0.3 s changes by about 0.056 a frame, so the tolerance is roughly half a
    // frame.
    EXPECT_NEAR(alpha("FadeEffect"), r.alpha, 0.03f) << r.at;
  }
  // Total 0.65 s, just past the 0.6 s that the two halves take.
  world.Seconds(0.2);
  EXPECT_FALSE(shown("FadeEffect"));
}

TEST_F(GameplayPanels, OneMoreChanceThenRespawnOfferWithTheCloseTriggersFiredTogether) {
  Fire("oneMoreChance");
  world.Seconds(1.0);
  EXPECT_TRUE(shown("OneMoreChancePanel"));
  EXPECT_EQ(alpha("OneMoreChancePanel"), 1.f);
  // Back at the checkpoint: both closes fire, though the respawn offer was never open.
  Fire("closeOneMoreChance");
  // A trigger waits until a transition takes it. If this one were still waiting, it would close
  // the respawn offer as soon as it opened below.
  Fire("closeRespawnAd");
  world.Seconds(0.25);
  EXPECT_FALSE(shown("OneMoreChancePanel"));
  EXPECT_FALSE(shown("RespawnAdPanel"));

  Fire("openRespawnAd");
  // Long enough to show that this offer stays up until it is closed, unlike the one-more-chance
  // panel, which is gone after 2 s.
  world.Seconds(2.0);
  EXPECT_TRUE(shown("RespawnAdPanel")) << "the stale close was spent while the offer was hidden";
  EXPECT_EQ(alpha("RespawnAdPanel"), 1.f);
  Fire("closeRespawnAd");
  world.Seconds(0.25);
  EXPECT_FALSE(shown("RespawnAdPanel"));
}

// No close trigger is fired: the panel is still up at 1.8 s and must be gone by 2.0 s.
TEST_F(GameplayPanels, OneMoreChanceClosesByItselfAfterItsHold) {
  Fire("oneMoreChance");
  world.Seconds(1.8);
  EXPECT_TRUE(shown("OneMoreChancePanel"));
  world.Seconds(0.2);
  EXPECT_FALSE(shown("OneMoreChancePanel"));
}

TEST_F(GameplayPanels, EndPanelsCallTheirEvents) {
  Fire("openmissionfailed");
  world.Seconds(0.3);
  EXPECT_TRUE(shown("MissionFailedPanel"));
  EXPECT_EQ(rig.receiver->Count("OnFailPanelOpen"), 1);
  Fire("closemissionfailed");
  world.Seconds(0.25);
  EXPECT_FALSE(shown("MissionFailedPanel"));

  Fire("openmissioncomplete");
  world.Seconds(0.3);
  EXPECT_TRUE(shown("MissionCompletePanel"));
  EXPECT_EQ(rig.receiver->Count("OnMissionCompletePanelOpen"), 1);
  // Stops the test unless there was exactly one such call, so the loop below is sure to find one
  // to check.
  ASSERT_EQ(rig.receiver->Count("PlaySFX"), 1);
  for (const auto& [name, arg] : rig.receiver->calls)
    if (name == "PlaySFX") {
      EXPECT_EQ(arg, 2.f) << "MissionCompleteSlide";
    }
}

TEST(StarPop, PopsWithAnOvershootEachTimeItIsShown) {
  testkit::World world(1.0 / 64.0);
  GameObject* star = nullptr;
  {
    // The star is built within this scope, which closes before the first frame is stepped.
    BuildScope scope;
    star = GameObject::Create("Star");
    star->AddComponent<ui::Image>();
    star->AddComponent<Animator>(AnimatorController::Load("star_pop"));
  }
  float peak = 0.f;
  for (int i = 0; i < 30; ++i) {
    world.Frames(1);
    // The overshoot lies between the start and the end, so the largest scale is kept along the
    // way; the final value alone, 1, wouldn't show it.
    peak = std::max(peak, star->localScale.x);
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_EQ(star->localScale, glm::vec3(1.f));
  star->SetActive(false);
  star->SetActive(true);
  // No frame has run since SetActive, so the clip's opening scale of 0 must be applied on
  // enabling, or the star would flash at full size.
  EXPECT_EQ(star->localScale, glm::vec3(0.f)) << "shown again: it pops again";
}

}  // namespace
}  // namespace sc
