#pragma once
// What dresses a mission: the slow-motion cut-scene volume, the fire on a wrecked car, the
// panels' animation events, the hit sound of obstacles, the finish fireworks and the starter of
// animated props.
#include "platform/core/object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace sc {

class Animator;
class AudioSource;
class Camera;
class ParticleSystem;

// On a trigger volume of a level: the car entering it is filmed by CutSceneCamera in slow
// motion for 3 s of real time. Its clock stands still while the game is paused, and it puts
// the slow motion back after a Resume, so a pause begun during it stays a pause. A scene switch
// ends it for good: the switch's normal speed stands.
class CutScene : public Component {
 public:
  static constexpr float kSlowMotion = 0.1f;
  Camera* cam = nullptr;
  GameObject* CutSceneCamera = nullptr;

  void Start() override;
  void OnTriggerEnter(GameObject& other) override;
  // The level starts over: a cut-scene under way ends, its camera off and the main one on.
  // The time scale is the restart's to set.
  void Restart();

 private:
  Routine PlayCutSceneRoutine();
};

class GameplayParticleSystems : public Component {
 public:
  static inline Ref<GameplayParticleSystems> Instance;
  ParticleSystem* Fire = nullptr;
  RoutineHandle FireRoutine;

  void Awake() override { Instance = this; }
  void PlayCarHitFire();
  // The level starts over: no fire anywhere.
  void Restart();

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

// On an obstacle: one hit sound at a time when the car runs into it.
class ObstacleSound : public Component {
 public:
  AudioSource* HitAudio = nullptr;
  void Awake() override;
  void OnCollisionEnter(GameObject& other, const ContactInfo& contact) override;
};

// On an animated prop: starts its animation at its speed on the prop's first frame, or, when a
// PropZone starts it, each time the car enters that zone.
class PropAnimator : public Component {
 public:
  Animator* animator = nullptr;
  std::string animatorTrigger;
  float animationSpeed = 1.f;
  bool startedByZone = false;
  void Start() override;
  void Fire();
  // The level starts over: the prop back in its first pose, at once, and started again as on
  // the level's first frame.
  void Restart();
};

// On a loose prop (a crate): where the level placed it, to put it back there at rest when the
// level starts over.
class PropStart : public Component {
 public:
  void Awake() override;
  void Restart();

 private:
  glm::vec3 position_{0.f};
  glm::quat rotation_{1.f, 0.f, 0.f, 0.f};
};

// On a trigger volume of a level: fires its prop's trigger each time the car drives in, so a
// prop timed by it meets the car the same way on every run and after every respawn.
class PropZone : public Component {
 public:
  PropAnimator* prop = nullptr;
  void OnTriggerEnter(GameObject& other) override;
};

}  // namespace sc
