#include "platform/vehicle/device_controls.h"

#include "platform/input/input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

#include <algorithm>

namespace sc {

void DeviceControls::Awake() { car_ = GetComponent<VehicleController>(); }

void DeviceControls::FixedUpdate() {
  if (!car_) return;
  if (car_->driver || !car_->allowControl || VehiclePackage::playerVehicle() != car_) {
    // Let go once, so a car handed over does not drive on with the player's last keys.
    if (writing_ && !car_->driver) car_->controls = {};
    writing_ = false;
    return;
  }
  writing_ = true;
  VehicleControls c;
  float pedals = Input::Axis(inputs::ThrottleAxis);
  c.throttle = std::max(Input::Held(inputs::Throttle) ? 1.f : 0.f, std::max(0.f, pedals));
  c.brake = std::max(Input::Held(inputs::Brake) ? 1.f : 0.f, std::max(0.f, -pedals));
  float axis = Input::Axis(inputs::SteerAxis);
  float keys = (Input::Held(inputs::SteerRight) ? 1.f : 0.f) - (Input::Held(inputs::SteerLeft) ? 1.f : 0.f);
  c.steer = std::clamp(axis + keys, -1.f, 1.f);
  c.steerDigital = axis == 0.f && keys != 0.f;  // a stick, wheel or tilt in use keeps it analog
  c.handbrake = Input::Held(inputs::Handbrake);
  c.boost = Input::Held(inputs::Boost) ? 1.f : 0.f;
  car_->controls = c;
}

}  // namespace sc
