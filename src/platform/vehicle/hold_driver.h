#pragma once
// HoldDriver: the game's hold of a car (VehicleController's holdFullThrottle, holdFullBrake,
// holdFullRightSteering). While any flag is set it is the car's driver and writes the held
// controls, brake over throttle, so nothing else the player does reaches the car; once they
// are all clear it releases the controls and hands the car back to the driver it took it from,
// or to the player's devices. SpawnCar puts it on every car, ahead of the devices, so a car let
// go takes the player's inputs in that same step.
#include "platform/core/object.h"

namespace sc {

class VehicleController;

class HoldDriver : public Component {
 public:
  void Awake() override;
  void FixedUpdate() override;

 private:
  VehicleController* car_ = nullptr;
  Ref<Component> handBack_;
};

}  // namespace sc
