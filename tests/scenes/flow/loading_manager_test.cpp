// Scene switches: the percentage, the order of the loads and unloads, delayed switches over slow
// loads, requests made during a switch, and a target that fails to load.
#include "scenes/flow/flow_fixture.h"

#include "audio/sound_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"

#include <algorithm>

namespace sc {
namespace {

// The operations a switch appended, as "+3" for a load and "-3" for an unload.
std::vector<std::string> OpsSince(size_t from) {
  std::vector<std::string> out;
  const auto& ops = LoadingManager::Instance->sceneLoading;
  for (size_t i = from; i < ops.size(); ++i)
    out.push_back(std::string(ops[i]->isUnload() ? "-" : "+").append(std::to_string(ops[i]->buildIndex())));
  return out;
}

using LoadingManagerTest = FlowTest;

TEST_F(LoadingManagerTest, StartUpOpensTheMenuOnceWithTheStoredCash) {
  EXPECT_EQ(OpsSince(0), (std::vector<std::string>{"+2"}));
  EXPECT_EQ(ActiveScene(), 2);
  ASSERT_EQ(menuStarts.size(), 1u);
  EXPECT_TRUE(menuStarts[0].everyOperationDone);
  EXPECT_EQ(GameManager::Instance->cashButtonText->text(), "1,000");
  ASSERT_EQ(LoadingManager::Instance->LoadedLevelIndexStack.size(), 1u);
  EXPECT_EQ(LoadingManager::Instance->LoadedLevelIndexStack.top(), 2);
}

TEST_F(LoadingManagerTest, AMissionIsTwoScenesAndTheNextSwitchUnloadsTheLevelFirst) {
  S_AllLevels::Instance()->PP_CurrentLevelNumber(4);
  size_t before = LoadingManager::Instance->sceneLoading.size();
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, false, false, false);
  ASSERT_TRUE(FinishSwitch());
  EXPECT_EQ(OpsSince(before), (std::vector<std::string>{"-2", "+3", "+9"}));
  EXPECT_TRUE(Loaded(3) && Loaded(9));
  EXPECT_FALSE(Loaded(2));
  EXPECT_EQ(ActiveScene(), 3);
  EXPECT_EQ(LoadingManager::Instance->GetCurrentLevelScene(), SceneLoader::GetSceneByBuildIndex(9));
  auto stack = LoadingManager::Instance->LoadedLevelIndexStack;
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack.top(), 9);

  before = LoadingManager::Instance->sceneLoading.size();
  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, true, true, true);
  ASSERT_TRUE(FinishSwitch());
  EXPECT_EQ(OpsSince(before), (std::vector<std::string>{"-9", "-3", "+2"}));
  EXPECT_FALSE(Loaded(3) || Loaded(9));
  EXPECT_EQ(ActiveScene(), 2);
}

TEST_F(LoadingManagerTest, LoadSceneLiftsAPauseAtOnce) {
  Time::SetTimeScale(0.f);
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, true);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(SoundManager::Instance->PlayCarSounds);
  ASSERT_TRUE(FinishSwitch());
}

// Delayed switches back to the menu over loads of every length, after a long run of quick
// switches whose finished operations push the mean progress past the 48.75 mark early: the
// menu starts once, after every operation is done and it is the active scene, and the
// screen stays at least the 5 s of game time.
TEST_F(LoadingManagerTest, ADelayedSwitchEndsOnceEverythingIsDone) {
  for (int i = 0; i < 31; ++i) {
    LoadingManager::Instance->LoadScene(i % 2 ? SceneIndexes::Main_Menu : SceneIndexes::Gameplay, false, false, false);
    ASSERT_TRUE(FinishSwitch()) << i;
  }
  ASSERT_EQ(ActiveScene(), 3);
  // 8 steps a frame: 0 frames, well inside the 5 s, about the 5 s, far beyond them.
  for (int steps : {0, 800, 2400, 8000}) {
    SCOPED_TRACE(steps);
    extraSteps[2] = steps;
    menuStarts.clear();
    long start = Time::frameCount();
    LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, true, true, false);
    std::string percent;
    ASSERT_TRUE(world.Until([&] {
      if (LoadingDetails::Instance) percent = LoadingDetails::Instance->loadingText->text();
      return !Switching();
    }));
    ASSERT_EQ(menuStarts.size(), 1u);
    EXPECT_TRUE(menuStarts[0].everyOperationDone);
    EXPECT_EQ(menuStarts[0].activeScene, 2);
    EXPECT_GE(menuStarts[0].frame - start, 300);
    EXPECT_GE(std::stoi(percent), 99) << percent;
    world.Frames(30);
    EXPECT_EQ(menuStarts.size(), 1u) << "no late second start";

    extraSteps[2] = 0;
    LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, false, false, false);
    ASSERT_TRUE(FinishSwitch());
  }
}

TEST_F(LoadingManagerTest, ANonDelayedSwitchShowsTheRisingMeanOfItsOperations) {
  extraSteps[3] = 400;  // 50 frames
  std::vector<std::string> shown;
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, false, false, false);
  ASSERT_TRUE(world.Until([&] {
    if (LoadingDetails::Instance) {
      std::string t = LoadingDetails::Instance->loadingText->text();
      if (shown.empty() || shown.back() != t) shown.push_back(t);
    }
    return !Switching();
  }));
  ASSERT_GE(shown.size(), 10u);
  auto value = [](const std::string& t) { return std::stoi(t); };
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [&](auto& a, auto& b) { return value(a) < value(b); }));
  // Four operations, the menu's first load among them long done: the mean starts above 25.
  EXPECT_GE(value(shown.front()), 25);
  EXPECT_LE(value(shown.back()), 100);
}

// A request made while a switch runs waits for it and then runs; the latest request wins.
TEST_F(LoadingManagerTest, ARequestDuringASwitchRunsAfterIt) {
  extraSteps[3] = 200;
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
  world.Frames(3);
  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, true, true, true);
  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
  std::vector<int> actives;  // content scenes only: 0 or 1 are active while none is loaded
  ASSERT_TRUE(world.Until([&] {
    int a = ActiveScene();
    if (a >= 2 && (actives.empty() || actives.back() != a)) actives.push_back(a);
    return !Switching() && a == 2;
  }));
  EXPECT_EQ(actives, (std::vector<int>{3, 2}));
  EXPECT_EQ(menuStarts.size(), 2u) << "start-up and the queued request";
  EXPECT_FALSE(Loaded(3) || Loaded(5));
  world.Frames(60);
  EXPECT_EQ(ActiveScene(), 2) << "the earlier queued request was replaced, not run as well";
  EXPECT_FALSE(Switching());
  EXPECT_FALSE(LoadingDetails::Instance);
}

// A target that can't be loaded is reported; the switch ends (the delayed half too) and the
// next request goes through.
TEST_F(LoadingManagerTest, ATargetThatFailsToLoadIsReportedAndTheSwitchEnds) {
  SceneLoader::Register(3, {"Broken", [](SceneBuild& b) { b.Step([] { throw std::runtime_error("no ground"); }); }});
  world.Seconds(6);  // the menu's music fade-in ends
  size_t events = AnalyticsService::Events().size();
  size_t routines = world.engine().runningRoutineCount();
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
  world.Seconds(6);
  EXPECT_FALSE(LoadingManager::Instance->switching());
  EXPECT_EQ(world.engine().runningRoutineCount(), routines) << "no routine left waiting";
  const auto& all = AnalyticsService::Events();
  ASSERT_EQ(all.size(), events + 1);
  EXPECT_EQ(all.back().rfind("Loading Function: ", 0), 0u) << all.back();

  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
  ASSERT_TRUE(FinishSwitch());
  EXPECT_EQ(ActiveScene(), 2);
  EXPECT_EQ(menuStarts.size(), 2u);
}

}  // namespace
}  // namespace sc
