#include "mission/level_props.h"

#include "audio/sound_manager.h"
#include "flow/bottom_left_panel.h"
#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/audio/source/audio_source.h"
#include "platform/core/time.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_controller.h"

#include <memory>

namespace sc {

namespace {
// The slow motion belongs to the level: once a scene switch has begun (and set normal speed),
// nothing of the cut-scene may slow the game again, though its scene is still loaded.
bool SwitchBegun() { return LoadingManager::Instance && LoadingManager::Instance->switching(); }

// `seconds` of real time, counted only while the game is not paused, with the slow motion kept
// in force over them: a Resume sets the time scale to 1, and the next frame puts it back. Ends
// early when a scene switch begins.
WaitUntil SlowMotionFor(float seconds) {
  auto left = std::make_shared<double>(seconds);
  long from = Time::frameCount();
  return WaitUntil{[left, from] {
    if (SwitchBegun()) return true;
    if (Time::frameCount() == from || Time::timeScale() == 0.f) return false;
    Time::SetTimeScale(CutScene::kSlowMotion);
    *left -= Time::unscaledDeltaTime();
    return *left <= 1e-6;
  }};
}
}  // namespace

void CutScene::Start() { cam = Camera::main(); }

void CutScene::OnTriggerEnter(GameObject& other) {
  if (other.tag == "Player") StartRoutine(PlayCutSceneRoutine());  // every entry starts one
}

// The level check drives a level scene alone, without the gameplay scene or a main camera; the
// slow motion runs all the same, so the clock it checks counts what a player's does.
namespace {
void Fade() {
  if (Gameplay::Instance) Gameplay::Instance->ShowFadeEffect();
}
}  // namespace

void CutScene::Restart() {
  StopAllRoutines();
  if (cam) cam->SetEnabled(true);
  CutSceneCamera->SetActive(false);
}

Routine CutScene::PlayCutSceneRoutine() {
  if (SwitchBegun()) co_return;
  Fade();
  CutSceneCamera->SetActive(true);
  Time::SetTimeScale(kSlowMotion);
  co_await SlowMotionFor(0.5f);

  if (!SwitchBegun()) {
    if (cam) cam->SetEnabled(false);
    co_await SlowMotionFor(2.f);
  }
  if (!SwitchBegun()) {
    Fade();
    co_await SlowMotionFor(0.5f);
  }

  if (!SwitchBegun()) Time::SetTimeScale(1.f);
  if (cam) cam->SetEnabled(true);
  CutSceneCamera->SetActive(false);
}

void GameplayParticleSystems::PlayCarHitFire() {
  GameObject* car = Gameplay::Instance->playerCar->gameObject();
  Fire->gameObject()->SetParent(nullptr, false);
  Fire->gameObject()->SetPosition(car->position());
  Fire->gameObject()->SetParent(car);  // burns on the car as it moves
  StopRoutine(FireRoutine);
  FireRoutine = StartRoutine(PlayEffectFor(Fire, 2.f));
}

void GameplayParticleSystems::Restart() {
  StopRoutine(FireRoutine);
  Fire->Stop();
  Fire->Clear();
  Fire->gameObject()->SetParent(nullptr);
}

Routine GameplayParticleSystems::PlayEffectFor(ParticleSystem* effect, float seconds) {
  effect->Play();
  co_await WaitForSeconds{seconds};
  effect->Stop();
  effect->gameObject()->SetParent(nullptr);  // the last flames stay where the car was
  FireRoutine = {};
}

namespace {
void ShowMoreGames(bool show) {
  if (BottomLeftPanel::Instance) BottomLeftPanel::Instance->MoreGamesButton->SetActive(show);
}
}  // namespace

void GameplayAnimationEvents::Awake() {
  AnimationEvents::Register(*this, "OnPausePanelOpen", [this](float) { OnPausePanelOpen(); });
  AnimationEvents::Register(*this, "OnPausePanelClose", [this](float) { OnPausePanelClose(); });
  AnimationEvents::Register(*this, "OnMissionCompletePanelOpen", [this](float) { OnMissionCompletePanelOpen(); });
  AnimationEvents::Register(*this, "OnFailPanelOpen", [this](float) { OnFailPanelOpen(); });
  AnimationEvents::Register(*this, "PlaySFX", [](float type) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySFX(static_cast<int>(type));
  });
}

void GameplayAnimationEvents::OnPausePanelOpen() { ShowMoreGames(true); }
void GameplayAnimationEvents::OnPausePanelClose() { ShowMoreGames(false); }
void GameplayAnimationEvents::OnMissionCompletePanelOpen() { ShowMoreGames(true); }
void GameplayAnimationEvents::OnFailPanelOpen() { ShowMoreGames(true); }

void ObstacleSound::Awake() {
  HitAudio = GetComponent<AudioSource>();
  HitAudio->Stop();
}

void ObstacleSound::OnCollisionEnter(GameObject& other, const ContactInfo&) {
  if (other.tag == "Player" && !HitAudio->isPlaying()) HitAudio->Play();
}

void PropAnimator::Start() {
  animator = GetComponent<Animator>();
  animator->SetFloat("animationSpeed", animationSpeed);
  if (!startedByZone) Fire();
}

void PropAnimator::Fire() { animator->SetTrigger(animatorTrigger); }

void PropAnimator::Restart() {
  if (!animator) return;  // not started yet: it starts from the beginning anyway
  animator->ResetTrigger(animatorTrigger);
  animator->SetEnabled(false);
  animator->SetEnabled(true);  // every layer at its default state, its pose written
  // A body moving by motion would sweep back to the start in one step, knocking what it meets.
  if (auto* body = GetComponent<Rigidbody>()) body->Teleport(gameObject()->position(), gameObject()->rotation());
  if (!startedByZone) Fire();
}

void PropStart::Awake() {
  position_ = gameObject()->position();
  rotation_ = gameObject()->rotation();
}

void PropStart::Restart() {
  auto* body = GetComponent<Rigidbody>();
  if (body) body->Teleport(position_, rotation_);
  else {
    gameObject()->SetPosition(position_);
    gameObject()->SetRotation(rotation_);
  }
}

void PropZone::OnTriggerEnter(GameObject& other) {
  if (other.tag == "Player" && prop->animator) prop->Fire();
}

}  // namespace sc
