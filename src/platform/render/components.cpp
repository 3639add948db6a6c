/*
 * Chooses the camera to draw through, builds its matrices and fills in the lighting presets.
 * WorldToScreen chains both matrices to take a world point through eye and clip space to window
 * pixels. The two camera lookups search the objects anew at each call, so a change of depth or
 * enabled state shows at the next one. RenderSettings::Current is a single shared object that
 * callers may modify; it starts as a copy of Day.
 */
#include "platform/render/components.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sc {

Camera* Camera::main() {
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->enabled() && c->gameObject()->tag == "MainCamera") return c;
  return nullptr;
}

Camera* Camera::current() {
  Camera* best = nullptr;
  for (Camera* c : FindObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    bool isMain = c->gameObject()->tag == "MainCamera";
    // At equal depth a later camera wins only if it is tagged main and the best so far is not;
    // otherwise the first found stays.
    if (!best || c->depth > best->depth ||
        (c->depth == best->depth && isMain && best->gameObject()->tag != "MainCamera"))
      best = c;
  }
  return best;
}

glm::mat4 Camera::ViewMatrix() const {
  // Built from rotation and position alone, so a scale on the object does not distort the view.
  glm::mat4 pose = glm::mat4_cast(gameObject()->rotation());
  pose[3] = glm::vec4(gameObject()->position(), 1.f);
  // The left-handed world looks along +Z; OpenGL's eye space looks down -Z.
  glm::mat4 flip = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f));
  // The flip comes after the inverse because it acts in the camera's own space: a point 5 m ahead
  // has z = 5 there, and -5 after the flip.
  return flip * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec2 Camera::WorldToScreen(glm::vec3 world, glm::ivec2 viewport) const {
  glm::vec2 size(viewport);
  glm::vec4 clip = ProjectionMatrix(size.x / size.y) * ViewMatrix() * glm::vec4(world, 1.f);
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // NDC y points up and window y down, hence the minus: in a viewport 600 high, ndc.y = 1 gives 0
  // and -1 gives 600.
  return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y};
}

RenderSettings RenderSettings::Day() {
  RenderSettings s;
  s.sunDirection = glm::normalize(glm::vec3(0.45f, -1.f, 0.35f));
  s.sunColor = {0.9f, 0.86f, 0.78f};
  s.ambientColor = {0.47f, 0.51f, 0.6f};
  s.skyTop = {0.2f, 0.45f, 0.85f};
  s.skyHorizon = {0.74f, 0.86f, 0.97f};
  s.skyBottom = {0.45f, 0.58f, 0.76f};
  s.fogColor = s.skyHorizon;
  s.fogStart = 70.f;
  s.fogEnd = 500.f;
  return s;
}

RenderSettings RenderSettings::Dusk() {
  RenderSettings s;
  s.sunDirection = glm::normalize(glm::vec3(-0.55f, -0.45f, 0.7f));
  s.sunColor = {1.f, 0.66f, 0.42f};
  s.ambientColor = {0.42f, 0.36f, 0.46f};
  s.skyTop = {0.16f, 0.16f, 0.38f};
  s.skyHorizon = {0.98f, 0.6f, 0.38f};
  s.skyBottom = {0.36f, 0.24f, 0.34f};
  s.fogColor = {0.9f, 0.57f, 0.42f};
  s.fogStart = 60.f;
  s.fogEnd = 420.f;
  return s;
}

RenderSettings RenderSettings::Night() {
  RenderSettings s;
  s.sunDirection = glm::normalize(glm::vec3(0.25f, -1.f, 0.3f));
  s.sunColor = {0.5f, 0.6f, 0.85f};
  s.ambientColor = {0.26f, 0.29f, 0.42f};
  s.skyTop = {0.02f, 0.03f, 0.1f};
  s.skyHorizon = {0.12f, 0.16f, 0.32f};
  s.skyBottom = {0.03f, 0.04f, 0.11f};
  s.fogColor = s.skyHorizon;
  s.fogStart = 50.f;
  s.fogEnd = 350.f;
  return s;
}

RenderSettings& RenderSettings::Current() {
  static RenderSettings current = Day();
  return current;
}

}  // namespace sc
