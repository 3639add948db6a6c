#pragma once
// Every switch between menu and mission: the loading screen, the unloading of the last
// switch's scenes, the additive loads with their percentage, and the hand-over afterwards.
#include "flow/scene_indexes.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

#include <optional>
#include <stack>
#include <vector>

namespace sc {

namespace ui {
class Text;
}

// The loading screen of the current switch (build index 0).
class LoadingDetails : public Component {
 public:
  static inline Ref<LoadingDetails> Instance;
  // What outlasts each loading screen: the engine's, so the next run starts anew.
  struct Run {
    bool firstTime = true;  // until the first loading screen started the persistent scene
  };
  static Run& run();

  ui::Text* loadingText = nullptr;
  float loadingTime = 5.f;

  void Awake() override { Instance = this; }
  void Start() override;

 private:
  Routine LoadPersistentScene();
};

class LoadingManager : public Component {
 public:
  static inline Ref<LoadingManager> Instance;

  std::vector<SceneOp> sceneLoading;  // every operation of the run, never cleared
  std::stack<int> LoadedLevelIndexStack;
  float totalAsyncProgress = 0;
  float TotalLoadingProgress = 0;
  Ref<LoadingDetails> LoadingDetail;
  int sceneToLoad = 0;
  bool sceneToLoadWithDelay = false;
  bool sceneToLoadShowRect = false;

  void Awake() override { Instance = this; }

  void LoadScene(SceneIndexes target, bool withDelay, bool showRectAd, bool showInterstitial);
  void OnInterstitialCloseLoadScene();
  Scene* GetCurrentLevelScene() const;
  // The mission's level scene: the current campaign level's, or the player's own level's.
  static int CurrentLevelBuildIndex();
  bool switching() const { return switching_; }

  // "62 %": the nearest whole number, halves to even.
  static std::string PercentText(float value);

 private:
  struct Request {
    int buildIndex;
    bool withDelay, showRectAd, showInterstitial;
  };
  Routine OpenLoadingSceneAsync(Request r);
  Routine AsyncLoadingRoutine(int buildIndex, bool withDelay);
  Routine LoadingRoutine();
  void SetLoadingText(float value);
  void EndSwitch();
  void RunQueued();

  bool switching_ = false;
  bool targetActive_ = false;        // every operation done and the target is the active scene
  RoutineHandle delayRoutine_;       // the timed half of a delayed switch
  std::optional<Request> queued_;    // a request made while a switch runs; the latest wins
};

}  // namespace sc
