#include "mission/gameplay.h"

#include "ads/ads_manager.h"
#include "audio/sound_manager.h"
#include "flow/bottom_left_panel.h"
#include "flow/game_manager.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "mission/in_game_panels.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "mission/mission_car.h"
#include "mission/scale_pop.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/source/audio_source.h"
#include "platform/anim/animator.h"
#include "platform/camera/player_camera.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/colliders.h"
#include "platform/prefs/prefs.h"
#include "platform/render/components.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/catalogue.h"
#include "state/number_format.h"

#include <algorithm>
#include <cmath>

namespace sc {

namespace {
// The chase camera trails the car, so as the car crosses the line it is in or just before the
// finish arch: the shot that holds still from there would be of the arch's inside. Lift it
// above the arch's top instead, where it watches the car roll out.
void KeepOutOfTheArch(GameObject& camera) {
  GameObject* arch = Level::Instance ? Level::Instance->gameObject()->scene()->Find("Volumes/Finish") : nullptr;
  auto* box = arch ? arch->GetComponent<BoxCollider>() : nullptr;
  if (!box) return;
  constexpr float kSide = 1.5f, kAlong = 6.f;  // metres around the arch that still frame its inside
  // The camera's place in the arch's own axes, so the box test below holds however the arch is
  // turned.
  glm::vec3 local = glm::inverse(arch->rotation()) * (camera.position() - arch->position());
  // The collider's centre is not read: width and depth are taken as centred on the arch's origin,
  // and the height as rising from it.
  bool inside = std::fabs(local.x) < box->size.x * 0.5f + kSide && local.y < box->size.y + kSide &&
                std::fabs(local.z) < box->size.z * 0.5f + kAlong;
  // Only the height changes. At 2 m above the box the camera is past the test's limit of 1.5 m, so
  // the next call finds it outside and does not move it again.
  if (inside) camera.SetPosition(arch->position() + arch->rotation() * glm::vec3(local.x, box->size.y + 2.f, local.z));
}

// The fade's black peaks this long after it starts (content/anim/gameplay_panels.json).
constexpr float kFadeToBlack = 0.3f;
}  // namespace

Gameplay::Gameplay() {
  // The game's finish shot: the camera stays where it is and watches the car.
  finishCamera_ = PlayerCamera::RegisterMode("Finish", [](PlayerCamera& camera, VehicleController& car, float) {
    // The camera is moved first, so that LookAt aims from where it ends up.
    KeepOutOfTheArch(*camera.gameObject());
    camera.LookAt(camera.CarPosition(car));
  });
  // Invoke finds its target by name, so the delayed calls further down work only while their
  // strings match these two.
  RegisterInvokable("TransformPlayerToCurrentCheckpoint", [this] { TransformPlayerToCurrentCheckpoint(); });
  RegisterInvokable("CompletepanelFun", [this] { CompletepanelFun(); });
}

void Gameplay::Fire(const char* trigger) { animator->SetTrigger(trigger); }

// ---- start-up and the time limit ----

void Gameplay::Awake() {
  Instance = this;
  start_ = GameManager::RegisterMission([this] { StartLevel(); });
  rewards_ = AdsManager::RegisterMissionRewards({
      .OnRespawnAdComplete = [this] { OnRespawnAdComplete(); },
      .OnTrippleRewardAdComplete = [this] { OnTrippleRewardAdComplete(); },
      .OnSkipLevelAdComplete = [this] { OnSkipLevelAdComplete(); },
  });
  // Taken once: whatever mission comes next is driven, unless asked for again.
  replay = GameManager::Instance && GameManager::Instance->ReplayBest;
  if (GameManager::Instance) GameManager::Instance->ReplayBest = false;
  if (replay)
    replayExhibit_ = VehicleController::RegisterExhibitPredicate(
        [this](const VehicleController& car) { return playerCar.get() == &car; });
}

void Gameplay::FixedUpdate() {
  if (!driving_) return;
  // Sampled before the clock moves on, so the first sample of a run is at time 0. After the finish
  // recording_ is off and only the clock continues.
  if (recording_ && playerCar) recorder_.Sample(*playerCar, drivingTime);
  drivingTime += Time::deltaTime();
}

void Gameplay::Start() {
  SoundManager::Instance->PlayCarSounds = false;
  MainPanel->SetActive(false);
  auto levels = S_AllLevels::Instance();
  int n = levels->PP_CurrentLevelNumber();
  int total = levels->TotalLevels();
  if (S_AllLevels::playingOwn) {
    NextMissionButton->SetActive(false);  // a level of one's own leads to no other
    levelNumberText->SetText(S_AllLevels::playingOwn->name);
    if (!replay) Log::Info("level_start_own {}", S_AllLevels::playingOwn->file.filename().string());
    levelFound_ = true;
  } else if (n < total) {
    if (total == n + 1) NextMissionButton->SetActive(false);
    levelNumberText->SetText("LEVEL " + std::to_string(n + 1));
    if (!replay) {  // watching a replay is not playing the level
      std::string event = "level_start" + std::to_string(n + 1);
      AnalyticsService::LogEvent(event);
      Log::Info("{}", event);
    }
    levelFound_ = true;  // the animator takes names directly: nothing to compute
  } else {
    LevelNotFound();
  }
}

void Gameplay::LevelNotFound() {
  InformationPanel::Instance->Heading = "ERROR";
  InformationPanel::Instance->Paragraph = "Level not Found";
  InformationPanel::Instance->Detail = "";
  InformationPanel::Instance->Open();
  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
}

void Gameplay::ReplayNotFound() {
  InformationPanel::Instance->Heading = "REPLAY";
  InformationPanel::Instance->Paragraph = "This level has no replay to watch.";
  InformationPanel::Instance->Open();
  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
}

void Gameplay::StartLevel() {
  // No car: either no such level (the switch back to the menu is already on its way) or its
  // file did not build.
  if (!playerCar) {
    if (levelFound_) replay ? ReplayNotFound() : LevelNotFound();
    return;
  }
  if (replay) {
    mainCamera = Camera::main();
    TimerRoutine = StartRoutine(ReplayRoutine());
    return;
  }
  // One countdown picture per second left, down to 0.
  auto resources = S_MyResources::Instance();
  size_t needed = static_cast<size_t>(currentTime) + 1;
  if (!resources || resources->CountdownSprites.size() < needed) {
    if (resources)
      Log::Error("{}: field 'CountdownSprites': needs {} pictures (one per second from {} down to 0), found {}",
                 (ResourceStore::ContentDir() / "resources" / "S_MyResources.json").string(), needed,
                 static_cast<int>(currentTime), resources->CountdownSprites.size());
    LevelNotFound();
    return;
  }
  mainCamera = Camera::main();
  playerCar->allowControl = true;
  playerCar->StartEngine();
  started_ = true;
  TimerRoutine = StartRoutine(StartTimer());
}

Routine Gameplay::StartTimer() {
  Time::SetTimeScale(1.f);
  PlayerCamera* camera = PlayerCamera::Active.get();
  camera->SetMode("CINEMATIC");
  co_await WaitForEndOfFrame{};

  playerCar->holdFullThrottle = true;
  camera->SetCinematic(true);
  SoundManager::Instance->PlaySFX(AudioClipType::MissionStart);
  while (true) {
    levelStartCountdownImage->sprite = S_MyResources::Instance()->CountdownSprites.at(static_cast<int>(currentTime));
    levelStartCountdownImage->GetComponent<ScalePop>()->Play();
    if (currentTime > 0) {
      co_await WaitForSeconds{1.f};
      SoundManager::Instance->PlaySFX(currentTime > 1 ? AudioClipType::MissionStart : AudioClipType::GoSound);
      ShowFadeEffect();
      StartRoutine(CutUnderTheFade(camera));
      currentTime -= 1;
      continue;
    }
    playerCar->holdFullThrottle = false;
    co_await WaitForSeconds{1.f};
    break;
  }
  SoundManager::Instance->PlayMusicSmooth();
  BeginDriving(camera);
}

void Gameplay::BeginDriving(PlayerCamera* camera) {
  playerCar->Free();
  MainPanel->SetActive(true);
  levelStartCountdownImage->gameObject()->SetActive(false);
  SoundManager::Instance->PlayCarSounds = true;
  camera->SetCinematic(false);
  camera->SetMode("TPS");
  currentTime = static_cast<float>(Level::Instance->LevelTime);
  drivingTime = 0;
  driving_ = recording_ = true;
  auto cars = S_AllCars::Instance();
  recorder_.Begin(cars ? cars->CurrentCarTemplate() : std::string());
  TimerRoutine = StartRoutine(TimeLimit());
}

void Gameplay::QuickRestart() {
  if (!started_ || missionCompleted || replay || !playerCar) return;
  Log::Info("quick restart");
  // Everything the mission has under way: the countdown or the time limit, the respawn
  // offer's count, the camera cuts, a respawn due.
  StopAllRoutines();
  CancelInvoke();
  driving_ = recording_ = false;  // the aborted run is never anyone's best
  Level::Instance->EndCutScenes();
  Time::SetTimeScale(1.f);        // out of a pause or a cut-scene's slow motion
  remainingLives = 2;
  gamePaused = missionCompleted = stopRespawnTimer = isplayingRewarded = false;
  Fire(CLOSE_PAUSE_PANEL);
  Fire(CLOSE_MISSION_FAILED_PANEL);
  Fire(CLOSE_RESPAWN_PLAYER_AD_PANEL);
  Fire(CLOSE_ONEMORE_CHANCE_PANEL);
  RewardsNotAvailabalePanel->SetActive(false);
  if (BottomLeftPanel::Instance) BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
  MainPanel->SetActive(false);
  mainCamera->SetEnabled(true);
  AdsManager::GetOrCreate()->HideAdmobBannerRectangle();
  AdsManager::GetOrCreate()->ShowBanner();
  SoundManager::Instance->PlayCarSounds = false;
  playerCar->Freeze();
  ShowFadeEffect();
  TimerRoutine = StartRoutine(QuickCountdown());
}

// Under the fade's black the level is put back as it began; then three short beats and GO.
Routine Gameplay::QuickCountdown() {
  co_await WaitForSeconds{kFadeToBlack};
  Level::Instance->Restart();
  GameObject* spawn = Level::Instance->SpawnPoint;
  RestartCar(*playerCar, spawn->position(), spawn->rotation());
  drivingTime = 0;  // the ghost waits at the start with the car
  if (GameplayParticleSystems::Instance) GameplayParticleSystems::Instance->Restart();
  levelTimerText->SetText(MinutesSeconds(static_cast<float>(Level::Instance->LevelTime)));
  PlayerCamera* camera = PlayerCamera::Active.get();
  camera->SetCinematic(false);
  camera->SetMode("TPS");
  camera->Cut();
  // A crash stopped the music; otherwise it plays on through the restart.
  if (!SoundManager::Instance->MusicSource->isPlaying()) SoundManager::Instance->ResumeMusic();
  levelStartCountdownImage->gameObject()->SetActive(true);
  for (currentTime = 3; currentTime >= 0; currentTime -= 1) {
    levelStartCountdownImage->sprite = S_MyResources::Instance()->CountdownSprites.at(static_cast<int>(currentTime));
    levelStartCountdownImage->GetComponent<ScalePop>()->Play();
    SoundManager::Instance->PlaySFX(currentTime > 0 ? AudioClipType::MissionStart : AudioClipType::GoSound);
    co_await WaitForSeconds{kQuickTick};
  }
  BeginDriving(camera);
}

Routine Gameplay::TimeLimit() {
  while (currentTime > 0) {
    co_await WaitForSeconds{1.f};
    co_await WaitUntil{[this] { return !gamePaused; }};
    currentTime -= 1;
    levelTimerText->SetText(MinutesSeconds(currentTime));
  }
  if (!missionCompleted) MissionFailed(MissionFailReason::TimeUp);
}

void Gameplay::MissionFailed(MissionFailReason reason) {
  // A failed mission stops the car and holds like a respawn: otherwise a car still rolling
  // could reach the finish, or the clock fail it again, over the open panel. A respawn bought
  // from that panel lets both go on.
  gamePaused = true;
  playerCar->Freeze();
  AdsManager::GetOrCreate()->HideBanner();
  SoundManager::Instance->PlayCarSounds = false;
  MainPanel->SetActive(false);
  MissionFailReasonText->SetText(reason == MissionFailReason::NoLIves ? "No Lives" : "TImes Up");
  mainCamera->SetEnabled(false);
  Fire(OPEN_MISSION_FAILED_PANEL);
  AdsManager::GetOrCreate()->ShowBannerRectangle();
}

// ---- pause and the ways out ----

void Gameplay::Pause() {
  AdsManager::GetOrCreate()->HideBanner();
  AdsManager::GetOrCreate()->ShowBannerRectangle();
  SoundManager::Instance->PlayCarSounds = false;
  playerCar->soundObject()->SetActive(false);
  Time::SetTimeScale(0.f);
  Fire(OPEN_PAUSE_PANEL);
}

void Gameplay::Resume() {
  mainCamera->SetEnabled(true);
  AdsManager::GetOrCreate()->ShowBanner();
  AdsManager::GetOrCreate()->HideAdmobBannerRectangle();
  Time::SetTimeScale(1.f);
  SoundManager::Instance->PlayCarSounds = true;
  Fire(CLOSE_PAUSE_PANEL);
}

void Gameplay::MainMenu() { LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, true, true, true); }
void Gameplay::Restart() {
  GameManager::Instance->ReplayBest = replay;  // a replay restarts as a replay
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, true);
}

void Gameplay::NextMission() {
  auto levels = S_AllLevels::Instance();
  int n = levels->PP_CurrentLevelNumber();
  // The unlocked count is one more than the last open index. With 3 unlocked, n = 1 moves on to 2,
  // while n = 2 stays and the same level loads again.
  if (n < levels->PP_UnlockedLevels() - 1) levels->PP_CurrentLevelNumber(n + 1);
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, true);
}

void Gameplay::ShowFadeEffect() { Fire(FADE_EFFECT_PANEL); }

// ---- completion ----

void Gameplay::MissionComplete() {
  missionCompleted = true;
  auto levels = S_AllLevels::Instance();
  int n = levels->PP_CurrentLevelNumber();
  const bool own = S_AllLevels::playingOwn.has_value();
  if (own) {
    Log::Info("level_complete_own {}", S_AllLevels::playingOwn->file.filename().string());
  } else {
    std::string event = "level_complete" + std::to_string(n + 1);
    AnalyticsService::LogEvent(event);
    Log::Info("{}", event);
  }
  AdsManager::GetOrCreate()->HideBanner();
  SoundManager::Instance->PlayCarSounds = false;
  MainPanel->SetActive(false);
  StopRoutine(TimerRoutine);
  // The ghost's clock runs on, so a slower ghost still crosses the line.
  recording_ = false;
  const float runTime = drivingTime;
  const float bestBefore = own ? S_AllLevels::OwnBestTime(S_AllLevels::playingOwn->key) : levels->BestTime(n);
  const bool best = own ? levels->SaveOwnCompletion(runTime, recorder_.run())
                        : levels->SaveCompletion(n, Level::Instance->LevelReward, runTime, recorder_.run());
  RunTimeText->SetText(MinutesSecondsHundredths(runTime));
  BestTimeText->SetText(MinutesSecondsHundredths(best ? runTime : bestBefore));
  NewBestText->SetActive(best && bestBefore > 0.f);
  MissionRewardText->SetText(FormatN0(own ? 0 : Level::Instance->LevelReward));  // one's own level pays nothing
  currentTime = static_cast<float>(Level::Instance->LevelTime) - currentTime;
  MissionRewardTimeText->SetText(MinutesSeconds(currentTime));
  MissionRewardTotalReward->SetText(MissionRewardText->text());
  StartRoutine(MissionCompleteRoutine());
}

// The countdown's camera cut lands at the darkest point of its fade, so it is never seen.
Routine Gameplay::CutUnderTheFade(PlayerCamera* camera) {
  co_await WaitForSeconds{kFadeToBlack};
  camera->NextShot();
}

Routine Gameplay::MissionCompleteRoutine() {
  auto restartFireworks = [] {
    if (FireworksScript::instance) {
      FireworksScript::instance->fireworksObj->SetActive(false);
      FireworksScript::instance->ActiveFireWorks();
    }
  };
  PlayerCamera* camera = PlayerCamera::Active.get();
  SoundManager::Instance->PlaySFX(AudioClipType::MissionCompleteSound);
  playerCar->holdFullRightSteering = true;
  playerCar->holdFullBrake = true;
  FinishBanner->SetActive(true);
  FinishConfetti->gameObject()->SetPosition(playerCar->gameObject()->position() + glm::vec3(0.f, 1.f, 0.f));
  FinishConfetti->Play();
  if (FireworksScript::instance) FireworksScript::instance->ActiveFireWorks();
  co_await WaitForSeconds{0.2f};

  camera->SetMode("Finish");
  co_await WaitForSeconds{0.8f};

  restartFireworks();
  if (playerCar->AllTyresGrounded()) {
    playerCar->Freeze();
    co_await WaitForSeconds{0.5f};
  } else {
    ShowFadeEffect();
    co_await WaitForSeconds{0.1f};
    GameObject* finish = Level::Instance->FinishPoint;
    PlaceCar(*playerCar, finish->position(), finish->rotation());
    playerCar->Freeze();
  }
  camera->SetMode("CINEMATIC");
  SoundManager::Instance->PlaySFX(AudioClipType::AudienceClap);
  co_await WaitForSeconds{2.5f};

  restartFireworks();
  co_await WaitForSeconds{2.5f};

  FinishBanner->SetActive(false);
  SoundManager::Instance->PlayCarSounds = false;
  if (!S_AllLevels::playingOwn && S_AllLevels::Instance()->PP_CurrentLevelNumber() + 1 == CheckMoreCarsLevel) {
    CheckMoreCarsPanels->SetActive(true);
    AdsManager::GetOrCreate()->HideAdmobBannerRectangle();
    ShowingInGamePanel = true;
  }
  InGamePanelCheck = InGamePanels::Instance ? InGamePanels::Instance->ShowInGamePanel() : false;
  if (!InGamePanelCheck && !ShowingInGamePanel) ShowMissionCompletePanel();
}

void Gameplay::ShowMissionCompletePanel() {
  mainCamera->SetEnabled(false);
  ShowingInGamePanel = false;
  Fire(OPEN_MISSION_COMPLETE_PANEL);
  AdsManager::GetOrCreate()->ShowBannerRectangle();
  TrippleRewardBackground->SetActive(true);
  StartRoutine(ShowStarsParticles());
}

// The three stars come on at 0, 0.2 and 0.4 seconds.
Routine Gameplay::ShowStarsParticles() {
  StarParticles[0]->SetActive(true);
  co_await WaitForSeconds{0.2f};
  StarParticles[1]->SetActive(true);
  co_await WaitForSeconds{0.2f};
  StarParticles[2]->SetActive(true);
}

void Gameplay::PlayTrippleRewardAd() {
  if (!AdsManager::GetOrCreate()->RewardIsAvailable()) {
    RewardsNotAvailabalePanel->SetActive(true);
    return;
  }
  AdsManager::GetOrCreate()->ShowAdmobRewarded(RewardType::Cash);
  Invoke("CompletepanelFun", 0.5f);
}

void Gameplay::CompletepanelFun() {
  CompletePanelCash->SetActive(false);
  StartRoutine(Doubletext());
}

Routine Gameplay::Doubletext() {
  co_await WaitForSeconds{0.2f};
  singleCoinsText->SetActive(false);
  DoubleCoinsText2->SetActive(true);
  DoubleCoinsText->SetActive(true);
}

void Gameplay::PlayTrippleRewardAd2() {
  if (AdsManager::GetOrCreate()->RewardIsAvailable()) AdsManager::GetOrCreate()->ShowAdmobRewarded(RewardType::Cash);
  else RewardsNotAvailabalePanel->SetActive(true);
}

void Gameplay::OnTrippleRewardAdComplete() {
  TrippleRewardButton->SetActive(false);
  TrippledRewardText->gameObject()->SetActive(true);
}

void Gameplay::CheckMoreCars() {
  auto levels = S_AllLevels::Instance();
  int n = levels->PP_CurrentLevelNumber();
  if (n < levels->PP_UnlockedLevels() - 1) levels->PP_CurrentLevelNumber(n + 1);
  // Like ReplayBest, the request is left on GameManager because it has to outlast this scene.
  GameManager::Instance->CheckMoreCars = true;
  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
}

void Gameplay::PlaySkipLevelAd() {
  if (AdsManager::GetOrCreate()->RewardIsAvailable()) AdsManager::GetOrCreate()->ShowAdmobRewarded(RewardType::SkipLevel);
  else RewardsNotAvailabalePanel->SetActive(true);
}

void Gameplay::OnSkipLevelAdComplete() {
  if (S_AllLevels::playingOwn) {  // nothing to skip to: the campaign stays where it is
    LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
    return;
  }
  auto levels = S_AllLevels::Instance();
  int n = levels->PP_CurrentLevelNumber();
  PreferenceStore::Transaction skip;
  levels->UnlockNext(n);
  if (n < levels->PP_UnlockedLevels() - 1) levels->PP_CurrentLevelNumber(n + 1);
  skip.Commit();
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
}

// ---- the replay of the best run ----

// The best run on its own under the cinematic cameras, over and over, until the player leaves.
Routine Gameplay::ReplayRoutine() {
  constexpr float kShotSeconds = 3.f;
  constexpr float kHoldAtEnd = 2.f;
  Time::SetTimeScale(1.f);
  PlayerCamera* camera = PlayerCamera::Active.get();
  camera->SetMode("CINEMATIC");
  camera->SetCinematic(true);
  levelStartCountdownImage->gameObject()->SetActive(false);
  ReplayPanel->SetActive(true);
  // Used without a check, so a car given to a replay must carry a GhostCar.
  auto* car = playerCar->gameObject()->GetComponent<GhostCar>();
  const float end = car->run.duration() + kHoldAtEnd;
  drivingTime = 0;
  // recording_ stays false, so FixedUpdate moves the clock but samples nothing and the replay is
  // not recorded again.
  driving_ = true;
  float shot = 0;
  while (true) {
    co_await NextFrame{};
    shot += Time::deltaTime();
    if (shot >= kShotSeconds) {
      shot = 0;
      camera->NextShot();
    }
    // Setting the clock back is the whole restart. A run of 40 seconds loops every 42, and the
    // camera's shot timer carries on across the loop.
    if (drivingTime >= end) drivingTime = 0;
  }
}

// ---- lives and respawn ----

void Gameplay::RespawnPlayer() {
  SoundManager::Instance->PlayCarSounds = false;
  SoundManager::Instance->ResumeMusic();
  // With the starting 2 lives, the first crash leaves 1 and respawns the car after a second. The
  // second leaves 0 and offers an ad, as lives was 1. An ad respawn gives no life back, so a third
  // crash takes the count to -1 and fails the mission.
  int lives = remainingLives;
  remainingLives = lives - 1;
  if (remainingLives > 0) {
    MainPanel->SetActive(false);
    gamePaused = true;
    playerCar->Freeze();
    Fire(OPEN_ONEMORE_CHANCE_PANEL);
    Invoke("TransformPlayerToCurrentCheckpoint", 1.f);
  } else if (lives == 1) {
    playerCar->Freeze();
    Fire(OPEN_RESPAWN_PLAYER_AD_PANEL);
    gamePaused = true;
    StartRoutine(RespawnPlayerAdTimer());
  } else {
    MissionFailed(MissionFailReason::NoLIves);
  }
}

void Gameplay::TransformPlayerToCurrentCheckpoint() {
  // Both panels are told to close, since either the free respawn or the ad offer may have led
  // here.
  Fire(CLOSE_ONEMORE_CHANCE_PANEL);
  Fire(CLOSE_RESPAWN_PLAYER_AD_PANEL);
  // The car is moved while held and let go only at its new place. CurrentSpawnPoint must be set by
  // then, as it is used unchecked.
  playerCar->Freeze();
  GameObject* point = Level::Instance->CurrentSpawnPoint;
  PlaceCar(*playerCar, point->position(), point->rotation());
  playerCar->Free();
  // Cleared only once the car is in place, or the clock and the volumes would act on it where it
  // crashed.
  gamePaused = false;
  MainPanel->SetActive(true);
  SoundManager::Instance->PlayCarSounds = true;
}

// Shows 10 down to 1 while the fill shrinks from 1.0 to 0.1, then declines the offer when the
// tenth second is up.
Routine Gameplay::RespawnPlayerAdTimer() {
  stopRespawnTimer = false;
  float adTime = 10;
  while (true) {
    RespawnTimerNew->SetText(std::to_string(static_cast<int>(adTime)));
    RespawnFillImage->fillAmount = adTime / 10.f;
    co_await WaitForSeconds{1.f};
    // Tested after the wait, so an offer declined elsewhere ends this routine within a second and
    // does not fail the mission twice.
    if (stopRespawnTimer) co_return;
    adTime -= 1;
    if (adTime > 0) continue;
    // Once an ad has been started, the timeout must not fail the mission underneath it.
    if (!isplayingRewarded) OnRespawnAdCancelled();
    co_return;
  }
}

void Gameplay::PlayRespawnerAd() {
  if (!AdsManager::GetOrCreate()->RewardIsAvailable()) {
    RewardsNotAvailabalePanel->SetActive(true);
    return;
  }
  isplayingRewarded = true;
  AdsManager::GetOrCreate()->ShowAdmobRewarded(RewardType::Respawn);
}

void Gameplay::OnRespawnAdCancelled() {
  // Ends the offer's timer, which would otherwise run out later and call this again.
  stopRespawnTimer = true;
  Fire(CLOSE_RESPAWN_PLAYER_AD_PANEL);
  MissionFailed(MissionFailReason::NoLIves);
}

void Gameplay::OnRespawnAdComplete() {
  mainCamera->SetEnabled(true);
  MainPanel->SetActive(true);
  BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
  Fire(CLOSE_MISSION_FAILED_PANEL);
  // A paid continue is a fair chance under the time limit: after "TImes Up" the clock had
  // ended, after "No Lives" it could hold a second or two. It counts on from a whole second.
  currentTime = std::max(currentTime, kContinueSeconds);
  levelTimerText->SetText(MinutesSeconds(currentTime));
  StopRoutine(TimerRoutine);
  TimerRoutine = StartRoutine(TimeLimit());
  TransformPlayerToCurrentCheckpoint();
}

}  // namespace sc
