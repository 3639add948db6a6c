#pragma once
// Effects of a mission: the fire on a wrecked car, the finish fireworks, and the operations the
// panel animations call.
#include "platform/core/object.h"

namespace sc {

class ParticleSystem;

class GameplayParticleSystems : public Component {
 public:
  static inline Ref<GameplayParticleSystems> Instance;
  ParticleSystem* Fire = nullptr;
  RoutineHandle FireRoutine;

  void Awake() override { Instance = this; }
  void PlayCarHitFire();

 private:
  Routine PlayEffectFor(ParticleSystem* effect, float seconds);
};

class FireworksScript : public Component {
 public:
  static inline Ref<FireworksScript> instance;
  GameObject* fireworksObj = nullptr;
  void Awake() override { instance = this; }
  void ActiveFireWorks() { fireworksObj->SetActive(true); }
};

// The panels' animation events: the more-games corner button and the panels' sounds.
class GameplayAnimationEvents : public Component {
 public:
  void Awake() override;
  void OnPausePanelOpen();
  void OnPausePanelClose();
  void OnMissionCompletePanelOpen();
  void OnFailPanelOpen();
};

}  // namespace sc
