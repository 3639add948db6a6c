/*
 * Builds small widget trees by hand and checks two components on them. The first test freezes game
 * time and watches when the buttons become clickable; the second leaves out one label at a time
 * and reads from the log and the remaining texts how far the diagnostic got.
 */
#include "ads/ad_test_panel.h"

#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace sc {
namespace {

// The buttons wait 5 s of real time, however the game clock runs.
TEST(AdTestPanel, ButtonsWaitFiveRealSecondsEvenWithGameTimeStopped) {
  testkit::World world(0.1);
  GameObject* root = ui::MakeRect(nullptr, "AdTest");
  auto* demo = root->AddComponent<AdMediationTestDemo>();
  std::vector<ui::Button*> buttons;
  for (auto* field : {&demo->testSuiteBtn, &demo->bannerBtn, &demo->rectBtn, &demo->intersBtn, &demo->rewardedBtn,
                      &demo->resetGDPRBtn}) {
    buttons.push_back(ui::MakeButton(root, fmt::format("B{}", buttons.size()), "x"));
    *field = buttons.back();
  }
  // Stopped before the first frame, so a wait counted in game time would never end and the last
  // check would fail.
  Time::SetTimeScale(0.f);
  world.Frames(2);
  for (auto* b : buttons) EXPECT_FALSE(b->interactable);
  // These 4.7 s and the two earlier frames must fall short of the wait and the next 0.3 s must end
  // it, which brackets the five seconds.
  world.Seconds(4.7);
  EXPECT_FALSE(buttons[0]->interactable);
  world.Seconds(0.3);
  for (auto* b : buttons) EXPECT_TRUE(b->interactable);
  Time::SetTimeScale(1.f);
}

// A missing label stops the diagnostic where it is needed and logs the trace there.
TEST(ExceptiionTest, AMissingLabelStopsAtItsStepAndLogsTheTrace) {
  // Without the third label both flags are true: "here" is logged before that label is needed,
  // while a missing first or second label stops the run earlier.
  struct Case {
    int missing;  // 0 first, 1 second, 2 third, -1 none
    bool saysHere;
    bool logsTrace;
  } cases[] = {{-1, true, false}, {0, false, true}, {1, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    testkit::World world;
    GameObject* root = ui::MakeRect(nullptr, "Diag");
    auto* diag = root->AddComponent<Exceptiion_Test>();
    Ref<ui::Text>* labels[] = {&diag->First, &diag->Second, &diag->Third};
    for (int i = 0; i < 3; ++i) {
      ui::Text* t = ui::MakeText(root, fmt::format("L{}", i), "full");
      if (i != c.missing) *labels[i] = t;
    }
    world.Frames(1);
    // Cleared after the first frame so that only what Enter_Value logs is counted.
    Log::ClearHistory();
    diag->Enter_Value();
    EXPECT_EQ(Log::HistoryContains("here"), c.saysHere);
    EXPECT_EQ(Log::HistoryContains("  at "), c.logsTrace);
    for (int i = 0; i < 3; ++i) {
      // Labels ahead of the missing one must have been emptied: with 2 missing, labels 0 and 1 are
      // checked; with -1, all three.
      if (i != c.missing && (c.missing < 0 || i < c.missing)) {
        EXPECT_EQ((*labels[i])->text(), "");
      }
    }
    // The second label keeping its text shows that nothing after the failed step ran.
    if (c.missing == 0) {
      EXPECT_EQ(diag->Second->text(), "full");
    }
  }
}

}  // namespace
}  // namespace sc
