/*
 * Polls the car's hold flags each physics step to claim or release its driver slot, with handBack_
 * remembering the displaced driver in between.
 */
#include "platform/vehicle/hold_driver.h"

#include "platform/vehicle/vehicle_controller.h"

namespace sc {

void HoldDriver::Awake() { car_ = GetComponent<VehicleController>(); }

void HoldDriver::FixedUpdate() {
  if (!car_) return;
  bool held = car_->holdFullThrottle || car_->holdFullBrake || car_->holdFullRightSteering;
  if (!held) {
    if (car_->driver.get() != this) return;
    // One stopped meanwhile gets nothing back.
    car_->driver = handBack_ && handBack_->isActiveAndEnabled() ? handBack_ : nullptr;
    handBack_.reset();
    car_->controls = {};
    return;
  }
  if (car_->driver.get() != this) {
    handBack_ = car_->driver;
    car_->driver = this;
  }
  VehicleControls c;
  if (car_->holdFullThrottle) c.throttle = 1.f;
  // Replaces the whole struct, dropping the throttle set above; steering is added afterwards and
  // survives. brakeHolds keeps Drive from reversing.
  if (car_->holdFullBrake) c = {.brake = 1.f, .brakeHolds = true};
  if (car_->holdFullRightSteering) c.steer = 1.f;
  car_->controls = c;
}

}  // namespace sc
