#include "mission/level_props.h"

#include "audio/sound_manager.h"
#include "menus/bottom_left_panel.h"
#include "mission/gameplay.h"
#include "platform/anim/animation_events.h"
#include "platform/particles/particle_system.h"
#include "platform/vehicle/vehicle_controller.h"

namespace sc {

void GameplayParticleSystems::PlayCarHitFire() {
  GameObject* car = Gameplay::Instance->playerCar->gameObject();
  Fire->gameObject()->SetParent(nullptr, false);
  Fire->gameObject()->SetPosition(car->position());
  Fire->gameObject()->SetParent(car);  // burns on the car as it moves
  StopRoutine(FireRoutine);
  FireRoutine = StartRoutine(PlayEffectFor(Fire, 2.f));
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

}  // namespace sc
