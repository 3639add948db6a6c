#pragma once
// DeviceControls: the player's devices at the wheel. SpawnCar puts it on the registered player
// car, ahead of the controller, so each physics step it writes the named inputs (keyboard,
// gamepad, on-screen controls, scripts) into the car's controls just before the car reads
// them. It writes released controls while the game does not allow control, and nothing while
// another driver has the car or once another car is the registered one.
#include "platform/core/object.h"

namespace sc {

class VehicleController;

class DeviceControls : public Component {
 public:
  void Awake() override;
  void FixedUpdate() override;

 private:
  VehicleController* car_ = nullptr;
  bool writing_ = false;  // the controls hold what it last wrote
};

}  // namespace sc
