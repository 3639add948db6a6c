/*
 * Runs the ad SDK inside a test world against network profiles, which set how loads, shows and
 * other calls turn out. The fixture adds the audio, event and ad systems to the engine, and most
 * tests then initialize the SDK, load an ad, show it and close it by a tap or the back key. Load
 * and reward callbacks arrive on the SDK's worker thread, so results are kept in atomics or posted
 * to the engine, and the tests run frames until they turn up. Two clocks matter: the world's
 * seconds drive an ad on screen, while game time stands still behind a full-screen one.
 */
#include "platform/adsdk/ad_sdk.h"

#include "platform/audio/source/audio_system.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/event_system.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace sc::adsdk {
namespace {

namespace fs = std::filesystem;

// A test calls Start itself, since the profile has to be settled before the SDK system is made.
// The profile tests never start one.
class AdSdkTest : public ::testing::Test {
 protected:
  // Some tests search the log history, so lines left by an earlier test must not answer for this
  // one.
  void SetUp() override { Log::ClearHistory(); }

  // Audio is added before the SDK, which lowers the master volume during a rewarded ad. The volume
  // is set to 0.7 rather than full so that a test can tell the old value put back from a plain
  // reset to 1. The returned reference lets a test chain Initialize, or leave it out.
  AdSdk& Start(NetworkProfile p = NetworkProfile::Deterministic()) {
    audio = world.engine().AddSystem<AudioSystem>(false);
    audio->SetMasterVolume(0.7f);
    world.engine().AddSystem<ui::EventSystem>();
    sdk = world.engine().AddSystem<AdSdk>(std::move(p), dir);
    return *sdk;
  }
  // Frames until cond holds; the worker runs on wall-clock time, so this waits for it too.
  bool Until(const std::function<bool()>& cond) {
    // With a sleep of 1 ms a round, this gives the worker at least 5 seconds of real time. Each
    // round also runs a frame, so world time moves on while waiting, and a test that counts
    // seconds has to leave room for that. The condition is checked before the first frame, so one
    // that already holds costs nothing.
    for (int i = 0; i < 5000; ++i) {
      if (cond()) return true;
      world.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
  }
  // The ad, or nullptr when the load got none.
  template <class Ad> std::shared_ptr<Ad> Load() {
    // Both locals are captured by reference, which works because this function stays in Until
    // while the callback and the posted step run.
    std::shared_ptr<Ad> ad;
    std::atomic<bool> done = false;
    // The callback runs on the worker, so it only posts. The ad is assigned in the posted step and
    // done is set after it, so a true done means the pointer is in place. The inner lambda copies
    // the shared pointer, as the callback's own argument is gone by the time the step runs.
    Ad::Load("unit", {}, [&](std::shared_ptr<Ad> a, std::optional<AdError>) {
      world.engine().Post([&, a] {
        ad = a;
        done = true;
      });
    });
    // A timeout is reported here without ending the test. A load that got no ad is not a failure
    // at this point: it still sets done, and the caller judges the null result.
    EXPECT_TRUE(Until([&] { return done.load(); }));
    return ad;
  }
  std::shared_ptr<RewardedAd> LoadRewarded() { return Load<RewardedAd>(); }
  std::shared_ptr<InterstitialAd> LoadInterstitial() { return Load<InterstitialAd>(); }
  // The key is held over one frame and released without running another, so a caller who wants to
  // press again must run a frame in between for the release to be seen.
  void PressBack() {
    Input::SetHeld("test", inputs::Back, true);
    world.Frames(1);
    Input::SetHeld("test", inputs::Back, false);
  }
  // The unnamed stream closes at the end of its statement, so the text is on disk before the path
  // is returned. Writing the same name again replaces the old contents.
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  }

  // The order of these members matters. The path is taken from temp, so temp comes first, and
  // members are destroyed in reverse, so the world and its SDK end while temp still exists.
  testkit::TempDir temp;
  fs::path dir = temp.path();
  testkit::World world;
  AudioSystem* audio = nullptr;
  AdSdk* sdk = nullptr;
};

// A profile that cannot be used gives no value and an error text naming both the file and the
// offending field. The cut-off JSON in the last case has no field to name, so the text must
// mention parsing instead.
TEST_F(AdSdkTest, ProfileErrorsNameTheFileAndTheField) {
  struct Case {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"banner": {"fill": 2}})", "banner.fill"},
      {R"({"rewarded": {"raise": ["explode"]}})", "rewarded.raise"},
      {R"({"interstitial": {"latency": "slow"}})", "interstitial.latency"},
      {R"({"speed": 1})", "speed: unknown field"},
      {R"({"interstitialCap": {"seconds": -1}})", "interstitialCap.seconds"},
      {R"({"interstitialCap": {"backToBack": 1}})", "interstitialCap.backToBack"},
      {R"({"interstitialCap": {"every": 2}})", "interstitialCap.every"},
      {R"({"banner": )", "parse"},
  };
  // The cases share one file name, so the check for "p.json" holds for them all.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(NetworkProfile::Load(Write("p.json", c.json), error)) << c.json;
    EXPECT_NE(error.find("p.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
  // A partial profile is valid. The fields given are taken over, and those left out keep their
  // defaults, even inside an object such as interstitialCap.
  std::string error;
  auto p = NetworkProfile::Load(Write("ok.json", R"({"rewarded": {"fill": 0.5, "raise": ["show"]}, "rewardAmount": 2.5})"), error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->rewarded.fill, 0.5);
  EXPECT_TRUE(p->rewarded.raise.count("show"));
  EXPECT_EQ(p->rewardAmount, 2.5);
  EXPECT_EQ(p->banner.fill, 1.0);  // left out: the deterministic value
  EXPECT_EQ(p->interstitialCap.seconds, 180.0);
  EXPECT_FALSE(p->interstitialCap.backToBack);
}

// The two ways a load can fail: a fill of 0 gives code 3 with the "No fill." message, while an
// error text in the profile gives code 0 with that text.
TEST_F(AdSdkTest, LoadsCompleteOnTheWorkerWithTheProfilesOutcome) {
  NetworkProfile p;
  p.interstitial.fill = 0;
  p.rewarded.error = "Server down.";
  Start(p).Initialize(nullptr);
  std::atomic<int> calls = 0;
  // Starts true and is and-ed in both callbacks, so it stays true only if both ran off the main
  // thread with no ad and with an error. It is atomic because the worker writes it while the test
  // thread runs.
  std::atomic<bool> offMain = true;
  std::string interstitialError, rewardedError;
  auto main = std::this_thread::get_id();
  InterstitialAd::Load("i", {}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
    offMain = offMain && std::this_thread::get_id() != main && !ad && e;
    // The strings are written in a posted step because a std::string may not be written on one
    // thread while another reads it. The error is copied into the step, which runs after the
    // callback has returned.
    world.engine().Post([&, e] { interstitialError = e->ToString(); });
    ++calls;
  });
  RewardedAd::Load("r", {}, [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
    offMain = offMain && std::this_thread::get_id() != main && !ad && e;
    world.engine().Post([&, e] { rewardedError = e->ToString(); });
    ++calls;
  });
  // The call count alone is not enough: it can reach 2 before the frame that runs the posted
  // steps, and the strings would still be empty.
  ASSERT_TRUE(Until([&] { return calls == 2 && !rewardedError.empty() && !interstitialError.empty(); }));
  EXPECT_TRUE(offMain);
  EXPECT_EQ(interstitialError, "Code: 3, Message: No fill.");
  EXPECT_EQ(rewardedError, "Code: 0, Message: Server down.");
  // The failure also has to show in the SDK's list of units, under the ad unit id that was asked
  // for.
  bool failedInInspector = false;
  for (const auto& u : sdk->Units()) failedInInspector |= u.adUnitId == "r" && u.state == UnitState::Failed;
  EXPECT_TRUE(failedInInspector);
}

// As the game's ad manager holds one: its creatives are shown while it lasts.
struct CreativeOwner : Component {
  // The registration is a member, so it ends with the component and takes the source with it. It
  // is made while the component is constructed, so the SDK must have been started before the
  // component is added.
  Registration source = AdSdk::Require().AddCreativeSource([] {
    return std::vector<Creative>{{"NEW CAR: BLAZE", "Yours for 12,000 coins", "car_card_1", "GET IT"}};
  });
};

TEST_F(AdSdkTest, ACreativeSourceGoesWithItsOwner) {
  Start();
  GameObject* owner = GameObject::Create("Owner");
  owner->AddComponent<CreativeOwner>();
  EXPECT_EQ(sdk->PickCreative().headline, "NEW CAR: BLAZE");
  Destroy(owner);
  // The frame lets the destroy take effect. With no source left, the pick falls back to the SDK's
  // own creative.
  world.Frames(1);
  EXPECT_EQ(sdk->PickCreative().headline, "Sponsored");
}

// The names in a raise set say which calls throw, separately for each kind of ad. A medium
// rectangle goes by the rectangle entry and not the banner one, so it can be created here, and its
// Show passes because only "hide" is listed.
TEST_F(AdSdkTest, RaisedFailuresComeFromTheProfilesCalls) {
  NetworkProfile p;
  p.banner.raise = {"create"};
  p.rectangle.raise = {"hide"};
  p.raiseOnInitialize = true;
  Start(p);
  EXPECT_THROW(sdk->Initialize(nullptr), AdSdkError);
  EXPECT_THROW(BannerView("b", AdSize::AnchoredAdaptive(1280), AdPosition::Top), AdSdkError);
  BannerView rect("r", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  EXPECT_NO_THROW(rect.Show());
  EXPECT_THROW(rect.Hide(), AdSdkError);
}

// A banner needs both a Show and a finished load before it is visible. Show comes first here, so
// the later load has to bring the view up by itself. Hide keeps the view object and deactivates
// it, while Destroy removes it by the next frame.
TEST_F(AdSdkTest, BannerShowsOnlyWhenShownAndFilled) {
  Start().Initialize(nullptr);
  BannerView banner("b", AdSize::AnchoredAdaptive(AdSize::FullWidth()), AdPosition::Bottom);
  EXPECT_GE(banner.size().height, 50);
  EXPECT_LE(banner.size().height, 90);
  banner.Show();
  EXPECT_FALSE(banner.visible());  // nothing loaded yet
  banner.LoadAd({});
  ASSERT_TRUE(Until([&] { return banner.visible(); }));
  GameObject* view = sdk->Overlay()->Find("AdBanner");
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->activeInHierarchy());
  banner.Hide();
  EXPECT_FALSE(view->activeInHierarchy());
  banner.Destroy();
  world.Frames(1);
  EXPECT_FALSE(sdk->Overlay()->Find("AdBanner"));
}

// A view dropped while its load waits on the worker: the load finds it gone and leaves it
// alone. The worker is held by a relaxed atomic, which orders nothing, so under the thread
// sanitizer only the core's own lock can order the view's end before the load's check.
TEST_F(AdSdkTest, AViewDroppedWhileItsLoadWaitsIsLeftAlone) {
  Start().Initialize(nullptr);
  std::atomic<bool> open = false, done = false;
  // This job occupies the worker until open is set, so the banner's load, queued behind it, cannot
  // start while the view exists.
  sdk->RunOnWorker([&] {
    while (!open.load(std::memory_order_relaxed)) std::this_thread::yield();
  });
  {
    // The inner scope ends the view while its load is still queued. The job that sets done is
    // queued after the load, so once done is seen the load has had its turn.
    BannerView banner("b", AdSize::AnchoredAdaptive(AdSize::FullWidth()), AdPosition::Bottom);
    banner.Show();
    banner.LoadAd({});
    sdk->RunOnWorker([&] { done.store(true, std::memory_order_relaxed); });
  }
  open.store(true, std::memory_order_relaxed);
  while (!done.load(std::memory_order_relaxed)) std::this_thread::yield();
  // Anything the load might have posted gets its chance to run before the overlay is checked for a
  // view that should not be there.
  world.Frames(2);
  EXPECT_FALSE(sdk->Overlay()->Find("AdBanner"));
  for (const auto& u : sdk->Units()) EXPECT_NE(u.state, UnitState::Loaded) << u.adUnitId;
}

TEST_F(AdSdkTest, RewardedPaysOnceWhenWatchedToTheEndWhileTheGameIsSuspended) {
  Start().Initialize(nullptr);
  auto ad = LoadRewarded();
  ASSERT_TRUE(ad && ad->CanShowAd());
  // The callback may run on the worker, so what it writes is atomic. The thread is compared inside
  // the callback and checked later, on the test's own thread.
  std::atomic<int> rewards = 0;
  std::atomic<bool> offMain = false;
  auto main = std::this_thread::get_id();
  ad->Show([&](Reward r) {
    offMain = std::this_thread::get_id() != main;
    EXPECT_EQ(r.Type, "coins");
    ++rewards;
  });
  EXPECT_TRUE(world.engine().suspended());
  // The sound is lowered to a fifth while the ad is up: 0.7 becomes 0.14.
  EXPECT_FLOAT_EQ(audio->masterVolume(), 0.7f * 0.2f);
  // An ad can be shown once. From here on it no longer counts as ready, even while it is still on
  // screen.
  EXPECT_FALSE(ad->CanShowAd());
  double gameTime = Time::time();
  // The world's seconds still drive the video while the engine is suspended. After 4.9 of them it
  // hasn't been watched to the end, so nothing is paid yet.
  world.Seconds(4.9);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(Time::time(), gameTime);  // game time stands still
  ASSERT_TRUE(Until([&] { return rewards == 1; }));
  EXPECT_TRUE(offMain);
  ASSERT_TRUE(ui::EventSystem::current()->TapObject(sdk->Overlay()->Find("AdRewarded/AdClose")));
  world.Frames(2);
  EXPECT_FALSE(world.engine().suspended());
  EXPECT_FLOAT_EQ(audio->masterVolume(), 0.7f);  // exactly what was there
  // One more second after closing would bring out a second payment, had the close paid again. It
  // also lets game time move, which shows that the suspension is over.
  world.Seconds(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_GT(Time::time(), gameTime);
}

// Tapping close before the reward is earned opens a question instead of closing the ad. Only the
// answer in that window ends it.
TEST_F(AdSdkTest, ClosingEarlyAsksAndPaysNothing) {
  Start().Initialize(nullptr);
  auto ad = LoadRewarded();
  std::atomic<int> rewards = 0;
  ad->Show([&](Reward) { ++rewards; });
  world.Seconds(1);
  auto* events = ui::EventSystem::current();
  ASSERT_TRUE(events->TapObject(sdk->Overlay()->Find("AdRewarded/AdClose")));
  world.Frames(1);
  ASSERT_TRUE(sdk->Overlay()->Find("AdRewarded/AdConfirm")->activeInHierarchy());
  // Ten seconds is well past the point at which a video left running would pay, as the test above
  // shows, so a video that ran on behind the question would be caught by the final check.
  world.Seconds(10);  // the video waits while the question is up
  ASSERT_TRUE(events->TapObject(sdk->Overlay()->Find("AdRewarded/AdConfirm/Window/AdConfirmClose")));
  world.Frames(2);
  EXPECT_FALSE(sdk->fullScreenShowing());
  EXPECT_FALSE(world.engine().suspended());
  // A reward would come from the worker, which runs on real time, so a short real wait is needed
  // before zero means that none was paid.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  world.Frames(2);
  EXPECT_EQ(rewards, 0);
}

// The reload after a show may come while the ad is still up where game time runs on.
TEST_F(AdSdkTest, DestroyingARewardedAdOnScreenStillPaysOut) {
  Start().Initialize(nullptr);
  auto ad = LoadRewarded();
  std::atomic<int> rewards = 0;
  ad->Show([&](Reward) { ++rewards; });
  world.Seconds(1);
  // Both the ad and the last reference held here are given up in the middle of the video. The SDK
  // has to keep what the screen and the reward still need until the ad is closed, and only then
  // does the unit turn Absent.
  ad->Destroy();
  ad.reset();
  EXPECT_TRUE(sdk->fullScreenShowing());
  ASSERT_TRUE(Until([&] { return rewards == 1; }));
  ASSERT_TRUE(ui::EventSystem::current()->TapObject(sdk->Overlay()->Find("AdRewarded/AdClose")));
  world.Frames(2);
  for (const auto& u : sdk->Units()) EXPECT_EQ(u.state, UnitState::Absent);
}

TEST_F(AdSdkTest, InterstitialClosesOnlyAfterItsCountdownAndByKey) {
  NetworkProfile p;
  p.interstitialCloseAfter = 3;
  Start(p).Initialize(nullptr);
  std::shared_ptr<InterstitialAd> ad;
  InterstitialAd::Load("i", {}, [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) {
    world.engine().Post([&, a] { ad = a; });
  });
  ASSERT_TRUE(Until([&] { return ad != nullptr; }));
  ad->Show();
  GameObject* close = sdk->Overlay()->Find("AdInterstitial/AdClose");
  // With the button due after 3 seconds, it is still hidden at 2.9 and there after 0.2 more. The
  // two frames used for the key press are meant to fit in the gap.
  world.Seconds(2.9);
  EXPECT_FALSE(close->activeSelf());
  Input::SetHeld("test", inputs::Back, true);
  world.Frames(1);
  Input::SetHeld("test", inputs::Back, false);
  // This frame lets the release be seen. Without it the key would look held throughout, and the
  // next press would not count as a new one.
  world.Frames(1);
  EXPECT_TRUE(sdk->fullScreenShowing());  // no close button yet, so the key does nothing
  world.Seconds(0.2);
  EXPECT_TRUE(close->activeSelf());
  Input::SetHeld("test", inputs::Back, true);
  world.Frames(1);
  Input::SetHeld("test", inputs::Back, false);
  EXPECT_FALSE(sdk->fullScreenShowing());
}

TEST_F(AdSdkTest, InterstitialCapCountsPlayNotTheTimeBehindAnAd) {
  NetworkProfile p;
  // Ten seconds of play are needed between interstitials, and the load right after a show may not
  // fill.
  p.interstitialCap = {10.0, false};
  Start(p).Initialize(nullptr);
  auto first = LoadInterstitial();
  ASSERT_TRUE(first);
  EXPECT_TRUE(LoadInterstitial());  // nothing shown yet: nothing to cap
  first->Show();
  // Thirty seconds would meet the cap three times over if time behind the ad counted, and the
  // refusal after 9.5 seconds of play shows that it doesn't.
  world.Seconds(30);  // behind the ad the game stands still: no play
  PressBack();
  ASSERT_FALSE(sdk->fullScreenShowing());
  EXPECT_FALSE(LoadInterstitial());  // the one right after a show
  // Loads run frames as well, and those count as play, so 9.5 leaves half a second of slack under
  // the limit. The 0.6 that follows brings the total to at least 10.1.
  world.Seconds(9.5);
  EXPECT_FALSE(LoadInterstitial());
  EXPECT_TRUE(Log::HistoryContains("s of play since the last one shown, 10 needed"));
  world.Seconds(0.6);
  EXPECT_TRUE(LoadInterstitial());
}

TEST_F(AdSdkTest, AnUncappedProfileFillsEveryLoad) {
  NetworkProfile p;
  // Zero seconds and back-to-back fills allowed: both halves of the cap have to be lifted, or the
  // second load would get no ad.
  p.interstitialCap = {0.0, true};
  Start(p).Initialize(nullptr);
  for (int i = 0; i < 3; ++i) {
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad) << "load " << i;
    ad->Show();
    world.Seconds(2.1);  // its close button
    PressBack();
    ASSERT_FALSE(sdk->fullScreenShowing());
  }
}

TEST_F(AdSdkTest, ConsentAnswerIsKeptInItsOwnFileUntilReset) {
  NetworkProfile p;
  // The debug geography is given along with a list of test devices, and the profile's device id is
  // on that list, so the EEA setting applies and consent becomes Required.
  p.deviceHashedId = "ABC";
  Start(p);
  ConsentRequestParameters params;
  params.debugSettings = {DebugGeography::EEA, {"ABC"}};
  std::atomic<int> done = 0;
  auto& consent = sdk->consent();
  // Adding !e counts only callbacks that came without an error, so waiting for 1 here and 2 after
  // the form also checks that both steps succeeded.
  consent.Update(params, [&](std::optional<FormError> e) { done += !e; });
  ASSERT_TRUE(Until([&] { return done == 1; }));
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Required);
  std::shared_ptr<ConsentForm> form;
  consent.LoadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) {
    world.engine().Post([&, f] { form = f; });
  });
  ASSERT_TRUE(Until([&] { return form != nullptr; }));
  // A link where the answer used to be written aside is not written through.
  std::ofstream(dir / "victim") << "theirs";
  fs::create_symlink(dir / "victim", dir / "ad_consent.json.tmp");
  form->Show([&](std::optional<FormError> e) { done += !e; });
  ASSERT_TRUE(ui::EventSystem::current()->TapObject(sdk->Overlay()->Find("ConsentForm/Window/ConsentReject")));
  ASSERT_TRUE(Until([&] { return done == 2; }));
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_EQ(consent.accepted(), false);
  EXPECT_TRUE(fs::exists(dir / "ad_consent.json"));
  std::ifstream victim(dir / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "theirs");

  // A second service on the same directory has only the file to go by, so its answer shows what
  // was really saved.
  ConsentService again(*sdk, dir);  // the next run
  EXPECT_EQ(again.accepted(), false);
  // Reset must delete the file as well as forget the answer. The FIFO made below takes the same
  // name, and mkfifo fails if something is already there.
  consent.Reset();
  EXPECT_FALSE(fs::exists(dir / "ad_consent.json"));
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Unknown);
  EXPECT_FALSE(consent.IsConsentFormAvailable());

  // A FIFO in the answer's place would block the read forever: consent is asked again.
  ASSERT_EQ(mkfifo((dir / "ad_consent.json").c_str(), 0600), 0);
  ConsentService fifo(*sdk, dir);
  EXPECT_EQ(fifo.accepted(), std::nullopt);
  EXPECT_TRUE(Log::HistoryContains("cannot read " + (dir / "ad_consent.json").string() + " (not a regular file)"));
}

}  // namespace
}  // namespace sc::adsdk
