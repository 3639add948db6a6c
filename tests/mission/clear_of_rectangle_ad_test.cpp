// A mission panel's window keeps clear of the rectangle ad while it shows, and is fitted again
// only when the window, the screen or the ad changed.
#include "mission/clear_of_rectangle_ad.h"

#include "ads/ads_manager.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/audio/source/audio_system.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace sc {
namespace {

TEST(ClearOfRectangleAd, FitsOnAWindowOrAdChangeOnly) {
  testkit::TempDir temp;  // before the world, which uses it until it ends
  testkit::World world;
  PreferenceStore::Open(temp.path());
  RegisterCatalogueKinds();  // the house ads show the cars and levels
  world.engine().AddSystem<AudioSystem>(false);
  world.engine().AddSystem<ui::EventSystem>();
  world.engine().AddSystem<adsdk::AdSdk>(adsdk::NetworkProfile::Deterministic(), temp.path());
  ui::Canvas::SetWindowSize({1280, 720});
  ui::RectTransform* window = nullptr;
  world.MakeScene(1, [&](SceneBuild&) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::RectTransform>();
    canvas->AddComponent<ui::Canvas>();
    GameObject* g = GameObject::Create("Window", canvas);
    window = g->AddComponent<ui::RectTransform>();
    window->sizeDelta = {900, 500};
    g->AddComponent<ClearOfRectangleAd>();
  });
  const float adRight = adsdk::AdSize::MediumRectangle().width;
  auto left = [&] { return window->WorldRect().x; };
  constexpr float kUntouched = -999;  // where the test puts the window; a fit moves it

  world.Frames(1);
  EXPECT_EQ(window->anchoredPosition.x, 0) << "no ad: centred";
  EXPECT_LT(left(), adRight);

  adsdk::AdSdk::Require().Initialize([] {});
  AdsManager* ads = AdsManager::GetOrCreate();
  ads->rectBannerView = std::make_unique<adsdk::BannerView>("unit/rectangle", adsdk::AdSize::MediumRectangle(),
                                                            adsdk::AdPosition::TopLeft);
  ads->rectBannerView->LoadAd({});
  ads->rectBannerView->Show();
  for (int i = 0; i < 5000 && !ads->rectBannerView->visible(); ++i) {
    world.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the network's thread fills it
  }
  ASSERT_TRUE(ads->rectBannerView->visible());
  world.Frames(1);
  EXPECT_GE(left(), adRight) << "the ad shows: moved past it";

  window->anchoredPosition.x = kUntouched;
  world.Frames(3);
  EXPECT_EQ(window->anchoredPosition.x, kUntouched) << "nothing changed: not fitted again";

  ui::Canvas::SetWindowSize({800, 600});
  world.Frames(1);
  EXPECT_NE(window->anchoredPosition.x, kUntouched) << "fitted to the new window";
  EXPECT_GE(left(), adRight);

  window->anchoredPosition.x = kUntouched;
  ads->rectBannerView->Hide();
  world.Frames(1);
  EXPECT_EQ(window->anchoredPosition.x, 0) << "the ad hidden: centred again";
  EXPECT_EQ(window->gameObject()->localScale.x, 1.f);
  PreferenceStore::Close();
}

}  // namespace
}  // namespace sc
