#pragma once
// DeviceControls: the player's devices at the wheel. SpawnCar puts it on the registered player
// car, ahead of the controller, so each physics step it writes the named inputs (keyboard,
// gamepad, on-screen controls, scripts) into the car's controls just before the car reads
// them, while the game allows control and no other driver has the car. When it may no longer
// write, it lets go of the controls once (a driver taking the car writes them instead).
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
