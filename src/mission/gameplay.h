#pragma once
// The mission controller: one run of one level, from the countdown through the time limit,
// pause, lives and respawns, to failure or completion and its rewards.
#include "platform/core/object.h"
#include "mission/ghost.h"
#include "platform/core/registration.h"

#include <array>
#include <string>

namespace sc {

class Animator;
class Camera;
class ParticleSystem;
class PlayerCamera;
namespace ui {
class Image;
class Text;
}  // namespace ui
class VehicleController;

class Gameplay : public Component {
 public:
  enum class MissionFailReason { TimeUp = 0, NoLIves = 1 };

  static inline Ref<Gameplay> Instance;

  GameObject* MainPanel = nullptr;
  ui::Image* levelStartCountdownImage = nullptr;
  ui::Text* levelTimerText = nullptr;
  ui::Text* levelNumberText = nullptr;
  ui::Text* MissionRewardText = nullptr;
  ui::Text* MissionRewardTimeText = nullptr;
  ui::Text* MissionRewardTotalReward = nullptr;
  ui::Text* TrippleRewardAdButtonText = nullptr;
  ui::Text* TrippledRewardText = nullptr;
  GameObject* NextMissionButton = nullptr;
  GameObject* TrippleRewardButton = nullptr;
  GameObject* TrippleRewardBackground = nullptr;
  GameObject* RewardsNotAvailabalePanel = nullptr;
  GameObject* CheckMoreCarsPanels = nullptr;
  int CheckMoreCarsLevel = 0;
  ui::Text* MissionFailReasonText = nullptr;
  ui::Text* RespawnTimerNew = nullptr;
  ui::Image* RespawnFillImage = nullptr;
  float currentTime = 3;
  Ref<VehicleController> playerCar;
  int remainingLives = 2;
  bool gamePaused = false;  // crashed, respawning or failed: the clock holds and volumes are ignored
  bool missionCompleted = false;
  bool stopRespawnTimer = false;
  bool isplayingRewarded = false;
  Camera* mainCamera = nullptr;
  std::array<GameObject*, 3> StarParticles{};
  // The moment the car crosses the line: a "FINISH" banner over the screen and a burst of
  // confetti at the car, for the finish sequence.
  GameObject* FinishBanner = nullptr;
  ParticleSystem* FinishConfetti = nullptr;
  RoutineHandle TimerRoutine;
  Animator* animator = nullptr;
  // The animator takes trigger names directly; these are the ten names it reacts to.
  static constexpr const char* OPEN_PAUSE_PANEL = "openpause";
  static constexpr const char* CLOSE_PAUSE_PANEL = "closepause";
  static constexpr const char* OPEN_MISSION_COMPLETE_PANEL = "openmissioncomplete";
  static constexpr const char* OPEN_MISSION_FAILED_PANEL = "openmissionfailed";
  static constexpr const char* CLOSE_MISSION_FAILED_PANEL = "closemissionfailed";
  static constexpr const char* OPEN_RESPAWN_PLAYER_AD_PANEL = "openRespawnAd";
  static constexpr const char* CLOSE_RESPAWN_PLAYER_AD_PANEL = "closeRespawnAd";
  static constexpr const char* OPEN_ONEMORE_CHANCE_PANEL = "oneMoreChance";
  static constexpr const char* CLOSE_ONEMORE_CHANCE_PANEL = "closeOneMoreChance";
  static constexpr const char* FADE_EFFECT_PANEL = "fadeEffect";
  GameObject* singleCoinsText = nullptr;
  GameObject* DoubleCoinsText = nullptr;
  GameObject* DoubleCoinsText2 = nullptr;
  GameObject* CompletePanelCash = nullptr;
  bool ShowingInGamePanel = false;
  bool InGamePanelCheck = false;
  // Complete panel: this run's time and the level's best, and the badge of a beaten best.
  ui::Text* RunTimeText = nullptr;
  ui::Text* BestTimeText = nullptr;
  GameObject* NewBestText = nullptr;
  // A replay's own controls, in place of the driving panel.
  GameObject* ReplayPanel = nullptr;

  // Game seconds since the end of the countdown: held by a pause, slowed by a cut-scene, not
  // reset by a respawn. Counted in physics steps, so the car at a step is the car at this time.
  float drivingTime = 0;
  // This mission only replays the level's best run (GameManager::ReplayBest when it began).
  bool replay = false;

  Gameplay();
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  // Mission flow.
  void StartLevel();
  void Pause();
  void Resume();
  void MainMenu();
  void Restart();
  void NextMission();
  void ShowFadeEffect();
  // The level again in place, from the driving, pause or failure states (not once it is won,
  // nor in a replay): the car at the spawn after a short countdown, the clock and lives full,
  // the level's checkpoints and props as they began, the ghost beside the car and a fresh run
  // recorded. No scene switch and no ad.
  void QuickRestart();
  static constexpr float kQuickTick = 0.25f;  // seconds per picture of its countdown

  // Completion and rewards.
  void MissionComplete();
  void ShowMissionCompletePanel();
  void PlayTrippleRewardAd();
  void PlayTrippleRewardAd2();
  void CompletepanelFun();
  // The cash video has paid (the ad manager calls it): its offer gives way to what it paid.
  void OnTrippleRewardAdComplete();
  void CheckMoreCars();
  void PlaySkipLevelAd();
  void OnSkipLevelAdComplete();

  // Lives and respawn.
  int RemainingLives() const { return remainingLives; }
  void RemainingLives(int lives) { remainingLives = lives; }
  void RespawnPlayer();
  void TransformPlayerToCurrentCheckpoint();
  void PlayRespawnerAd();
  void OnRespawnAdCancelled();
  // Back at the checkpoint with at least kContinueSeconds on the clock (or the time left, if
  // more), and the time limit running again.
  void OnRespawnAdComplete();
  static constexpr float kContinueSeconds = 15.f;

 private:
  void LevelNotFound();
  void MissionFailed(MissionFailReason reason);
  void Fire(const char* trigger);
  Routine StartTimer();
  Routine QuickCountdown();
  void BeginDriving(PlayerCamera* camera);
  Routine TimeLimit();
  Routine CutUnderTheFade(PlayerCamera* camera);
  Routine MissionCompleteRoutine();
  Routine ShowStarsParticles();
  Routine Doubletext();
  Routine RespawnPlayerAdTimer();
  Routine ReplayRoutine();
  void ReplayNotFound();
  bool levelFound_ = false;
  bool started_ = false;    // StartLevel began the countdown
  bool driving_ = false;    // the driving clock runs
  bool recording_ = false;  // and the car is sampled for its ghost
  GhostRecorder recorder_;
  Registration replayExhibit_;  // the replay car moves only as its run says
  Registration finishCamera_;  // the "Finish" camera mode, while a mission is loaded
  Registration start_;         // the game manager starts this mission once its switch is over
  Registration rewards_;       // the ad manager pays this mission's watched ads
};

}  // namespace sc
