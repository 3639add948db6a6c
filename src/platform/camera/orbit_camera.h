#pragma once
// OrbitCamera: the showroom camera. Turns around its target on a drag (the mouse acts as one
// finger) and zooms on the wheel or a two-finger pinch, eased towards where the input put it.
// Yaw is free; pitch and distance stay within their limits. A drag that starts over the UI
// is left to the UI.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <glm/glm.hpp>

#include <functional>

namespace sc {

class OrbitCamera : public Component {
 public:
  GameObject* target = nullptr;
  glm::vec3 targetOffset{0.f, 0.7f, 0.f};
  float yaw = 35.f, pitch = 12.f, distance = 7.f;  // degrees, metres: where input puts it
  float minPitch = 2.f, maxPitch = 60.f;
  float minDistance = 4.f, maxDistance = 12.f;
  float orbitSpeed = 0.25f;  // degrees per pixel dragged
  float zoomSpeed = 0.8f;    // metres per wheel notch
  float pinchSpeed = 0.02f;  // metres per pixel the fingers close
  float smoothing = 10.f;    // 1/s

  // Told every frame, while the Registration lives, whether the camera took orbit input (a
  // finger or the mouse is down on the scene) and whether the pointer is over the UI.
  using InputHook = std::function<void(bool tookOrbitInput, bool pointerOverUI)>;
  Registration AddInputHook(InputHook hook) { return inputHooks_.Add(std::move(hook)); }
  // The UI's answer to "is the pointer over a control?", asked every frame; false while none
  // is registered, and the newest registration holds. The app registers its event system's;
  // keep the Registration as a member of the registering object.
  static Registration RegisterPointerOverUI(std::function<bool()> overUI);

  void Start() override;
  void LateUpdate() override;

 private:
  static inline Registry<std::function<bool()>> pointerOverUI_;
  Registry<InputHook> inputHooks_;
  void Place();
  float shownYaw_ = 0.f, shownPitch_ = 0.f, shownDistance_ = 0.f;
  bool blocked_ = false;       // this touch began over the UI
  float pinchSpan_ = -1.f;     // finger distance last frame, -1 when not pinching
};

}  // namespace sc
