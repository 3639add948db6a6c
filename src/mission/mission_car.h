#pragma once
// What the game adds to the player's car: the crash sequence, the loose wheel pieces and the
// reactions to the level's trigger volumes.
#include "platform/core/object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace sc {

class Gameplay;
class Level;
class Rigidbody;
class SoundManager;
class VehicleController;

// Puts the car at a pose, at rest: the position, then the rotation.
void PlaceCar(VehicleController& car, glm::vec3 position, glm::quat rotation);

// The player's car back at a pose as it was spawned, frozen: the crash undone, the loose wheels
// put away, its trigger guard re-armed, the drive at rest and no hold flag.
void RestartCar(VehicleController& car, glm::vec3 position, glm::quat rotation);

// Night driving: two glowing lamps on the front of the car's model and a pool of light on the
// road ahead of it, both flat colour so software GL draws them as cheaply as a marker.
void AddHeadlights(GameObject* model);

class DestructableWheels : public Component {
 public:
  static inline Ref<DestructableWheels> Instance;
  std::vector<GameObject*> Wheels;
  std::vector<GameObject*> wheelTransforms;
  std::vector<Rigidbody*> wheelRigidbodies;

  DestructableWheels();
  void Awake() override { Instance = this; }
  void DestroyWheels();
  void Restart();  // the pieces put away at once

 private:
  void ResetWheels();
};

// The crash extension of the player's car.
class CarCrash : public Component {
 public:
  bool IsCarDestroyed = false;
  Ref<Gameplay> gameplay;
  Ref<SoundManager> soundManager;
  Ref<DestructableWheels> wheels;

  void Awake() override;
  void DestroyCar();
  void SetWheels(bool setActive);
  void Restart();  // a crash under way is undone: no life is taken for it

 private:
  void SetDestroyed(bool destroyed);
  Routine AfterCrash();
};

class PlayerCollider : public Component {
 public:
  bool isRespawning = false;
  Ref<SoundManager> soundManager;
  Ref<Gameplay> gameplay;
  Ref<Level> level;

  void Start() override;
  void OnTriggerEnter(GameObject& other) override;
  void Restart();  // the next volume counts, however soon

 private:
  Routine IsRespawningRoutine();
};

}  // namespace sc
