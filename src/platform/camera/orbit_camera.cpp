/*
 * Turns drags, pinches and the wheel into a wanted yaw, pitch and distance, and eases a shown set
 * towards them. Start makes both sets equal, so the first frame does not swing. LateUpdate places
 * the camera before it calls the input hooks.
 */
#include "platform/camera/orbit_camera.h"

#include "platform/core/time.h"
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace sc {

Registration OrbitCamera::RegisterPointerOverUI(std::function<bool()> overUI) {
  return pointerOverUI_.Add(std::move(overUI));
}

void OrbitCamera::Start() {
  shownYaw_ = yaw;
  shownPitch_ = pitch;
  shownDistance_ = distance;
  Place();
}

void OrbitCamera::LateUpdate() {
  const auto* overUIHook = pointerOverUI_.newest();
  bool overUI = overUIHook && (*overUIHook)();
  const auto& touches = Input::touches();
  bool down = false;
  if (touches.empty()) {
    blocked_ = false;
  } else {
    // Decided as a lone finger lands and kept until no touches remain, so sliding off a control
    // does not start an orbit.
    if (touches.size() == 1 && touches[0].phase == TouchPhase::Began) blocked_ = overUI;
    down = touches.size() == 1 && touches[0].phase != TouchPhase::Ended && touches[0].phase != TouchPhase::Canceled;
  }
  bool took = down && !blocked_;
  if (took) {
    yaw += touches[0].deltaPosition.x * orbitSpeed;
    pitch += touches[0].deltaPosition.y * orbitSpeed;
  }
  if (touches.size() == 2 && !blocked_) {
    float span = glm::length(touches[0].position - touches[1].position);
    // The first two-finger frame only records the span; after that, 200 to 250 pixels at 0.02
    // brings the camera 1 m closer.
    if (pinchSpan_ >= 0.f) distance -= (span - pinchSpan_) * pinchSpeed;
    pinchSpan_ = span;
  } else {
    pinchSpan_ = -1.f;
  }
  if (!overUI) distance -= Input::scrollDelta() * zoomSpeed;
  pitch = std::clamp(pitch, minPitch, maxPitch);
  distance = std::clamp(distance, minDistance, maxDistance);

  // Keeps the easing independent of frame rate: smoothing 10 at 1/60 s closes about 15% of the
  // gap.
  float k = 1.f - std::exp(-smoothing * Time::unscaledDeltaTime());
  shownYaw_ += (yaw - shownYaw_) * k;
  shownPitch_ += (pitch - shownPitch_) * k;
  shownDistance_ += (distance - shownDistance_) * k;
  Place();
  inputHooks_.ForEach([&](const InputHook& hook) { hook(took, overUI); });
}

void OrbitCamera::Place() {
  glm::vec3 focus = (target ? target->position() : glm::vec3(0.f)) + targetOffset;
  float y = glm::radians(shownYaw_), p = glm::radians(shownPitch_);
  // Unit length; yaw 0 and pitch 0 give +Z.
  glm::vec3 offset{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
  gameObject()->SetPosition(focus + offset * shownDistance_);
  gameObject()->SetRotation(glm::quatLookAtLH(-offset, glm::vec3(0, 1, 0)));
}

}  // namespace sc
