#include "ads/ads_manager.h"

#include "platform/adsdk/ad_sdk.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/event_system.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

namespace sc {
namespace {

namespace fs = std::filesystem;

class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferenceStore::Open(dir);
    RegisterCatalogueKinds();
    Log::ClearHistory();
  }
  void TearDown() override {
    PreferenceStore::Close();
  }
  AdsManager* Start(adsdk::NetworkProfile p = adsdk::NetworkProfile::Deterministic()) {
    world.engine().AddSystem<AudioSystem>(false);
    world.engine().AddSystem<ui::EventSystem>();
    world.engine().AddSystem<adsdk::AdSdk>(std::move(p), dir);
    AdsManager* ads = AdsManager::GetOrCreate();
    ads->AdmobBannerID = "unit/banner";
    ads->RectBannerID = "unit/rectangle";
    ads->AdmobIntersID = "unit/interstitial";
    ads->myAdmobRewardedID = "unit/rewarded";
    return ads;
  }
  // Frames (with a little wall-clock time for the network's thread) until cond holds.
  bool Until(const std::function<bool()>& cond) {
    for (int i = 0; i < 5000; ++i) {
      if (cond()) return true;
      world.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
  }
  static int Count(std::string_view line) {
    int n = 0;
    for (const auto& l : Log::History()) n += l.find(line) != std::string::npos;
    return n;
  }

  testkit::TempDir temp;  // before the world, which uses it until it ends
  std::filesystem::path dir = temp.path();
  testkit::World world;
};

// Once per run, not once per process: a second engine, as the next test is, starts its ads anew.
TEST(AdsManagerRuns, EachRunStartsItsOwnAds) {
  testkit::TempDir temp;
  for (int run = 0; run < 2; ++run) {
    testkit::World world;
    PreferenceStore::Open(temp.path());
    world.engine().AddSystem<AudioSystem>(false);
    world.engine().AddSystem<ui::EventSystem>();
    world.engine().AddSystem<adsdk::AdSdk>(adsdk::NetworkProfile::Deterministic(), temp.path());
    AdsManager::GetOrCreate()->InitializeAds();
    world.Seconds(1.1);
    EXPECT_TRUE(Log::HistoryContains("RequestBanner")) << "run " << run;
    PreferenceStore::Close();
  }
}

TEST_F(AdsManagerTest, RequestsFollowGameTimeOncePerRun) {
  AdsManager* ads = Start();
  ads->InitializeAds();
  ads->InitializeAds();
  world.Seconds(0.95);
  EXPECT_EQ(Count("RequestBanner"), 0);
  Time::SetTimeScale(0);  // a paused mission holds the requests
  world.Seconds(5);
  EXPECT_EQ(Count("RequestBanner"), 0);
  Time::SetTimeScale(1);
  world.Seconds(0.1);
  EXPECT_EQ(Count("RequestBanner"), 1);
  EXPECT_EQ(Count("RequestRectBanner"), 0);
  world.Seconds(5);
  for (const char* name : {"RequestBanner", "RequestRectBanner", "RequestInterstitial", "RequestRewardBasedVideo"})
    EXPECT_EQ(Count(name), 1) << name;  // the second InitializeAds did nothing
  ASSERT_TRUE(Until([&] { return ads->interstitial && ads->rewardedAd; }));
  EXPECT_EQ(Count("Interstitial ad loaded with response : { ResponseId: house-"), 1);
  EXPECT_EQ(Count("Rewarded ad loaded with response : "), 1);
  // Banners are made hidden; only a later ShowBanner shows them.
  ASSERT_TRUE(ads->bannerView1 && ads->rectBannerView);
  world.Seconds(0.5);
  EXPECT_FALSE(ads->bannerView1->visible());
  ads->ShowBanner();
  EXPECT_TRUE(ads->bannerView1->visible());
  ads->HideAllAds();
  EXPECT_FALSE(ads->bannerView1->visible());
  ads->DestroyAdmobBannerTop();
  EXPECT_FALSE(ads->bannerView1);
}

TEST_F(AdsManagerTest, FailedLoadsAndRaisedFailuresAreLoggedAndTheGameGoesOn) {
  adsdk::NetworkProfile p;
  p.raiseOnInitialize = true;
  p.banner.raise = {"create"};
  p.rectangle.raise = {"show"};
  p.rewarded.raise = {"load"};
  AdsManager* ads = Start(p);
  ads->InitializeAds();
  world.Seconds(6.1);
  // The network never came up, so its loads fail.
  ASSERT_TRUE(Until([] {
    return Count("interstitial ad failed to load an ad with error : Code: 1, Message: The network is not initialised.") == 1;
  }));
  EXPECT_EQ(Count("initialisation failed (network profile) (on AdsManager)"), 1);
  EXPECT_EQ(Count("banner create failed (network profile) (on AdsManager)"), 1);
  EXPECT_EQ(Count("rewarded load failed (network profile) (on AdsManager)"), 1);
  EXPECT_FALSE(ads->bannerView1);
  EXPECT_FALSE(ads->interstitial);
  ads->ShowBannerRectangle();
  EXPECT_EQ(Count("rectangle show failed (network profile) (on AdsManager)"), 1);
  EXPECT_FALSE(ads->RewardIsAvailable());
  // The failed interstitial is retried only by the next show attempt, five seconds on.
  world.Seconds(10);
  EXPECT_EQ(Count("RequestInterstitial"), 1);
  ads->ShowAdmobInterstitial();
  world.Seconds(5.1);
  EXPECT_EQ(Count("RequestInterstitial"), 2);
}

// Rewards come from the network's thread; they may come late, twice, or while paused.
TEST_F(AdsManagerTest, RewardCallbacksFromOtherThreadsGrantOnceAndOnlyWhatWasAsked) {
  AdsManager* ads = Start();
  auto fromThread = [&](adsdk::Reward r) { std::thread([cb = ads->RewardCallback(), r] { cb(r); }).join(); };

  // Asked for cash, paid twice: one grant.
  ads->ShowAdmobRewarded(RewardType::Cash);  // nothing loaded: shows nothing, keeps the type
  EXPECT_EQ(ads->rewardType, RewardType::Cash);
  fromThread({"coins", 1});
  fromThread({"coins", 1});
  EXPECT_EQ(Cash(), 1000);  // nothing before the main thread takes it
  world.Frames(1);
  EXPECT_EQ(Cash(), 6000);
  EXPECT_EQ(ads->rewardType, RewardType::None);
  EXPECT_EQ(Count("Rewarded ad rewarded the user. Type: coins, amount: 1."), 2);
  EXPECT_EQ(Count("GiveRewards"), 2);

  // Paused, with a respawn or skip asked for and no mission any more: dropped, type cleared.
  Time::SetTimeScale(0);
  for (RewardType type : {RewardType::Respawn, RewardType::SkipLevel}) {
    ads->ShowAdmobRewarded(type);
    fromThread({"coins", 2.5});
    world.Frames(1);
    EXPECT_EQ(ads->rewardType, RewardType::None);
  }
  EXPECT_EQ(Count("amount: 2.5."), 2);
  EXPECT_EQ(Cash(), 6000);

  // A callback that arrives after the manager is gone is dropped without harm.
  auto late = ads->RewardCallback();
  ads->rewardType = RewardType::Cash;
  Destroy(ads->gameObject());
  world.Frames(1);
  std::thread([late] { late({"coins", 1}); }).join();
  world.Frames(1);
  EXPECT_EQ(Cash(), 6000);
}

// Each paid type reaches the mission that is loaded (the newest to register), and only while it
// lives; the cash is paid with or without one.
TEST_F(AdsManagerTest, EachRewardReachesTheLoadedMission) {
  AdsManager* ads = Start();
  std::string paid;
  auto mission = [&paid](std::string name) {
    return AdsManager::RegisterMissionRewards({
        .OnRespawnAdComplete = [&paid, name] { paid += name + " respawn,"; },
        .OnTrippleRewardAdComplete = [&paid, name] { paid += name + " cash,"; },
        .OnSkipLevelAdComplete = [&paid, name] { paid += name + " skip,"; },
    });
  };
  auto watch = [&](RewardType type) {
    ads->ShowAdmobRewarded(type);
    ads->RewardCallback()({"coins", 1});
    world.Frames(1);
  };
  Registration earlier = mission("earlier");
  Registration loaded = mission("loaded");
  for (RewardType type : {RewardType::Respawn, RewardType::Cash, RewardType::SkipLevel}) watch(type);
  EXPECT_EQ(paid, "loaded respawn,loaded cash,loaded skip,");
  EXPECT_EQ(Cash(), 6000);
  loaded.Reset();
  earlier.Reset();
  for (RewardType type : {RewardType::Respawn, RewardType::Cash, RewardType::SkipLevel}) watch(type);
  EXPECT_EQ(paid, "loaded respawn,loaded cash,loaded skip,");
  EXPECT_EQ(Cash(), 11000);
}

// The cash video's 5,000 holds at the top of a 32-bit balance instead of wrapping to a debt.
TEST_F(AdsManagerTest, TheCashRewardHoldsAtTheLimitOfTheBalance) {
  AdsManager* ads = Start();
  for (auto [before, after] : {std::pair{1000, 6000}, {INT_MAX - 4999, INT_MAX}, {INT_MAX - 10, INT_MAX}, {INT_MAX, INT_MAX}}) {
    Cash(before);
    ads->ShowAdmobRewarded(RewardType::Cash);
    ads->RewardCallback()({"coins", 1});
    world.Frames(1);
    EXPECT_EQ(Cash(), after) << before;
  }
}

TEST_F(AdsManagerTest, ShownRewardedAdPaysTheTypeAskedLastAndReloadsAfterTen) {
  AdsManager* ads = Start();
  ads->InitializeAds();
  world.Seconds(6.1);
  ASSERT_TRUE(Until([&] { return ads->RewardIsAvailable(); }));
  ads->ShowAdmobRewarded(RewardType::SkipLevel);  // overwritten before the reward comes
  ads->rewardType = RewardType::Cash;
  EXPECT_TRUE(world.engine().suspended());
  ASSERT_TRUE(Until([] { return Count("GiveRewards") == 1; }));
  EXPECT_EQ(Cash(), 6000);
  ASSERT_TRUE(ui::EventSystem::current()->TapObject(adsdk::AdSdk::Current()->Overlay()->Find("AdRewarded/AdClose")));
  world.Frames(2);
  EXPECT_FALSE(world.engine().suspended());
  int before = Count("RequestRewardBasedVideo");
  world.Seconds(9.9);
  EXPECT_EQ(Count("RequestRewardBasedVideo"), before);
  world.Seconds(0.2);
  EXPECT_EQ(Count("RequestRewardBasedVideo"), before + 1);
  ASSERT_TRUE(Until([&] { return ads->RewardIsAvailable(); }));
  EXPECT_EQ(Cash(), 6000);
}

}  // namespace
}  // namespace sc
