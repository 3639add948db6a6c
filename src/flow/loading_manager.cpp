#include "flow/loading_manager.h"

#include "flow/call_stack.h"
#include "flow/game_events.h"
#include "flow/game_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"
#include "state/catalogue.h"

#include <cmath>

namespace sc {

// ---- the loading screen ----

LoadingDetails::Run& LoadingDetails::run() { return Engine::Current().Service<Run>(); }

void LoadingDetails::Start() {
  if (!run().firstTime) return;
  run().firstTime = false;
  StartRoutine(LoadPersistentScene());
}

Routine LoadingDetails::LoadPersistentScene() {
  SceneOp op = SceneLoader::LoadSceneAsync(BuildIndex(SceneIndexes::Persistent));
  while (!op->isDone()) co_await NextFrame{};
}

// ---- the switch ----

std::string LoadingManager::PercentText(float value) {
  // 62.5 gives "62 %" and 63.5 gives "64 %".
  return std::to_string(static_cast<long>(std::nearbyint(value))) + " %";  // default rounding: halves to even
}

void LoadingManager::SetLoadingText(float value) {
  if (LoadingDetail && LoadingDetail->loadingText) LoadingDetail->loadingText->SetText(PercentText(value));
}

int LoadingManager::CurrentLevelBuildIndex() {
  return S_AllLevels::playingOwn ? BuildIndex(SceneIndexes::OwnLevel)
                                 : LevelBuildIndex(S_AllLevels::Instance()->PP_CurrentLevelNumber());
}

Scene* LoadingManager::GetCurrentLevelScene() const { return SceneLoader::GetSceneByBuildIndex(CurrentLevelBuildIndex()); }

void LoadingManager::LoadScene(SceneIndexes target, bool withDelay, bool showRectAd, bool showInterstitial) {
  Time::SetTimeScale(1.f);
  const int buildIndex = BuildIndex(target);
  Request r{buildIndex, withDelay, showRectAd, showInterstitial};
  if (switching_) {
    // One screen at a time: the request waits for the running switch and then runs in full.
    Log::Info("LoadScene({}) waits for the switch to {} to finish", buildIndex, sceneToLoad);
    queued_ = r;
    return;
  }
  GameEvents::SwitchStarted.Raise();
  switching_ = true;
  StartRoutine(OpenLoadingSceneAsync(r));
}

Routine LoadingManager::OpenLoadingSceneAsync(Request r) {
  // A loading screen that is already going away doesn't count.
  LoadingDetail = SceneLoader::GetSceneByBuildIndex(BuildIndex(SceneIndexes::Loading_Panel)) ? LoadingDetails::Instance : Ref<LoadingDetails>();
  sceneToLoad = r.buildIndex;
  sceneToLoadWithDelay = r.withDelay;
  sceneToLoadShowRect = r.showRectAd;
  if (!LoadingDetail) {
    SceneOp op = SceneLoader::LoadSceneAsync(BuildIndex(SceneIndexes::Loading_Panel));
    while (!op->isDone()) co_await NextFrame{};
    LoadingDetail = LoadingDetails::Instance;
  }
  if (r.showInterstitial) GameEvents::InterstitialAsked.Raise();
  OnInterstitialCloseLoadScene();
}

void LoadingManager::OnInterstitialCloseLoadScene() {
  if (sceneToLoadShowRect) GameEvents::RectBannerAsked.Raise();
  while (!LoadedLevelIndexStack.empty()) {
    int index = LoadedLevelIndexStack.top();
    LoadedLevelIndexStack.pop();
    // A level number with no scene was pushed too; there is nothing of it to unload.
    if (SceneLoader::GetSceneByBuildIndex(index)) sceneLoading.push_back(SceneLoader::UnloadSceneAsync(index));
  }
  sceneLoading.push_back(SceneLoader::LoadSceneAsync(sceneToLoad));
  LoadedLevelIndexStack.push(sceneToLoad);
  if (sceneToLoad == BuildIndex(SceneIndexes::Gameplay)) {
    int level = CurrentLevelBuildIndex();
    sceneLoading.push_back(SceneLoader::LoadSceneAsync(level));
    LoadedLevelIndexStack.push(level);
  }
  targetActive_ = false;
  StartRoutine(AsyncLoadingRoutine(sceneToLoad, sceneToLoadWithDelay));
  if (sceneToLoadWithDelay) delayRoutine_ = StartRoutine(LoadingRoutine());
}

Routine LoadingManager::AsyncLoadingRoutine(int buildIndex, bool withDelay) {
  auto refresh = [&] {
    float sum = 0;
    for (const auto& op : sceneLoading) sum += op->progress();
    float mean = sum / static_cast<float>(sceneLoading.size());
    totalAsyncProgress = mean * (withDelay ? 50.f : 100.f);
    if (!withDelay) SetLoadingText(totalAsyncProgress);
  };
  for (size_t i = 0; i < sceneLoading.size(); ++i) {
    while (!sceneLoading[i]->isDone()) {
      refresh();
      co_await NextFrame{};
    }
  }
  // The last refresh may predate the last operation's end; the delayed half waits on this value.
  float sum = 0;
  for (const auto& op : sceneLoading) sum += op->progress();
  totalAsyncProgress = sum / static_cast<float>(sceneLoading.size()) * (withDelay ? 50.f : 100.f);

  try {
    if (!SceneLoader::SetActiveScene(SceneLoader::GetSceneByBuildIndex(buildIndex)))
      throw MissingReferenceError("the scene of build index " + std::to_string(buildIndex) + " is not loaded");
    targetActive_ = true;
    if (withDelay) co_return;
    SceneLoader::UnloadSceneAsync(BuildIndex(SceneIndexes::Loading_Panel));
    GameEvents::LoadingScreenHidden.Raise();
    EndSwitch();
  } catch (const MissingReferenceError& e) {
    AnalyticsService::LogEvent("Loading Function: " + CallStackText(e));
    // The timed half would wait for the target for ever; the screen stays, as without a delay.
    StopRoutine(delayRoutine_);
    switching_ = false;
    RunQueued();
  }
}

Routine LoadingManager::LoadingRoutine() {
  // The hold is the time the screen is up, from the start of this frame: an interstitial over
  // it stands the game still but not the hold, so the two run at once. The switch set normal
  // speed, so otherwise this is game time.
  const double from = Time::unscaledTime() - Time::unscaledDeltaTime();
  float elapsed = 0;
  while (elapsed < LoadingDetail->loadingTime) {
    elapsed = static_cast<float>(Time::unscaledTime() - from);
    TotalLoadingProgress = elapsed / LoadingDetail->loadingTime * 50.f + totalAsyncProgress;
    SetLoadingText(TotalLoadingProgress);
    co_await NextFrame{};
  }
  // Ends only once every operation is done and the target is active, not on the 48.75 mark alone.
  while (totalAsyncProgress < 48.75f || !targetActive_) {
    SetLoadingText(TotalLoadingProgress);
    co_await NextFrame{};
  }
  SceneLoader::UnloadSceneAsync(BuildIndex(SceneIndexes::Loading_Panel));
  GameEvents::LoadingScreenHidden.Raise();
  EndSwitch();
}

void LoadingManager::EndSwitch() {
  // Lowered before the calls below, or LoadScene would put the queued request straight back in the
  // queue. If AfterLoading itself starts a switch, the queued request waits for that one.
  switching_ = false;
  GameManager::Instance->AfterLoading();
  RunQueued();
}

void LoadingManager::RunQueued() {
  if (queued_) {
    // Copied and cleared before the call, since LoadScene may fill queued_ again and a later reset
    // would lose that request.
    Request r = *queued_;
    queued_.reset();
    LoadScene(static_cast<SceneIndexes>(r.buildIndex), r.withDelay, r.showRectAd, r.showInterstitial);
  }
}

}  // namespace sc
