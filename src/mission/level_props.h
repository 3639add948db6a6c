#pragma once
// Level props and effects the mission calls into: the crash fire and the finish fireworks.
#include "platform/core/object.h"

namespace sc {

class GameplayParticleSystems : public Component {
 public:
  static inline Ref<GameplayParticleSystems> Instance;
  void Awake() override { Instance = this; }
  void PlayCarHitFire() {}  // TODO(mission): the fire effect on the wrecked car
};

class FireworksScript : public Component {
 public:
  static inline Ref<FireworksScript> instance;
  GameObject* fireworksObj = nullptr;
  void Awake() override { instance = this; }
  void ActiveFireWorks() {}  // TODO(mission): show fireworksObj and start its effects
};

}  // namespace sc
