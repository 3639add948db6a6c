// The mission's panel windows keep clear of the rectangle ad at the screen's left, at the
// reference size and at smaller and squarer windows, and stay on the screen.
#include "ads/ads_manager.h"
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "scenes/mission/start_mission.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"
#include "testkit/game_systems.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sc {
namespace {

TEST(PanelsClearOfAd, CompleteFailAndPauseWindowsMissTheRectangleAtEverySize) {
  testkit::TempDir dir;  // before the world, which uses it until it ends
  testkit::World world;
  PreferenceStore::Open(dir.path());
  testkit::AddGameSystems(world.engine(), dir.path());
  Gameplay* gp = testkit::StartMission(world, ResourceStore::ContentDir() / ".." / "tests" / "levels", 1);
  ASSERT_TRUE(gp);
  AdsManager* ads = AdsManager::GetOrCreate();
  ASSERT_TRUE(world.Until([ads] { return ads->rectBannerView != nullptr; }, 600)) << "the rectangle is asked for";

  adsdk::AdSize ad = adsdk::AdSize::MediumRectangle();
  struct Case {
    const char* panel;
    const char* open;
    const char* close;  // none: the complete panel stays
  };
  for (Case c : {Case{"PausePanel", Gameplay::OPEN_PAUSE_PANEL, Gameplay::CLOSE_PAUSE_PANEL},
                 Case{"MissionFailedPanel", Gameplay::OPEN_MISSION_FAILED_PANEL, Gameplay::CLOSE_MISSION_FAILED_PANEL},
                 Case{"MissionCompletePanel", Gameplay::OPEN_MISSION_COMPLETE_PANEL, nullptr}}) {
    GameObject* panel = gp->MainPanel->parent()->Find(c.panel);
    ASSERT_TRUE(panel) << c.panel;
    gp->animator->SetTrigger(c.open);
    world.Seconds(0.5);
    ASSERT_TRUE(panel->activeSelf()) << c.panel;
    ASSERT_TRUE(world.Until([ads] { return ads->rectBannerView->visible(); }, 20000)) << c.panel << " shows the ad";
    for (glm::ivec2 px : {glm::ivec2{1280, 720}, {800, 600}, {1280, 1024}, {1920, 1080}, {2400, 1080}}) {
      ui::Canvas::SetWindowSize(px);
      world.Frames(1);
      auto* rt = panel->Find("Window")->GetComponent<ui::RectTransform>();
      Rect r = rt->WorldRect();
      glm::vec2 screen = panel->GetComponentInParent<ui::Canvas>()->size();
      SCOPED_TRACE(std::string(c.panel) + " at " + std::to_string(px.x) + "x" + std::to_string(px.y));
      // The ad covers x < its width in the top or the bottom corner; beside or between, the window misses it.
      bool beside = r.x >= ad.width;
      bool between = r.y >= ad.height && r.y + r.h <= screen.y - ad.height;
      EXPECT_TRUE(beside || between) << r.x << "," << r.y << " " << r.w << "x" << r.h;
      EXPECT_LE(r.x + r.w, screen.x);
      EXPECT_GE(r.w, 0.75f * rt->sizeDelta.x) << "shrunk too far to read";
    }
    ui::Canvas::SetWindowSize({1280, 720});
    if (c.close) gp->animator->SetTrigger(c.close);
    world.Seconds(0.5);
  }
  PreferenceStore::Close();
}

}  // namespace
}  // namespace sc
