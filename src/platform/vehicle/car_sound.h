#pragma once
// The sources of a car's sound object: engine loop pitched by rpm, tyre skid by slip, a clunk
// on each gear change and the boost loop while boosting.
#include "platform/core/object.h"

namespace sc {

class AudioSource;
class VehicleController;

class CarSound {
 public:
  explicit CarSound(GameObject* soundObject);
  // Once per physics step. Off (or at volume 0) the sound object is hidden.
  void Step(const VehicleController& car, bool shifted);
  void Silence();

 private:
  GameObject* object_;
  AudioSource* engine_;
  AudioSource* skid_;
  AudioSource* gear_;
  AudioSource* boost_;
};

}  // namespace sc
