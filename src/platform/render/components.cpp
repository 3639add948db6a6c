/*
 * Answers which camera and which environment are in force, asking FindObjectsOfType anew on each
 * call and keeping no result. The chosen camera's pose and lens become matrices, and WorldToScreen
 * chains both to map a world point to window pixels.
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
    // The strict comparison keeps the earlier camera on equal depth, unless only the later one is
    // tagged as main.
    if (!best || c->depth > best->depth ||
        (c->depth == best->depth && isMain && best->gameObject()->tag != "MainCamera"))
      best = c;
  }
  return best;
}

glm::mat4 Camera::ViewMatrix() const {
  glm::mat4 pose = glm::mat4_cast(gameObject()->rotation());
  // Column 3 holds the translation. The object's scale is left out, so it cannot distort the view.
  pose[3] = glm::vec4(gameObject()->position(), 1.f);
  // The left-handed world looks along +Z; OpenGL's eye space looks down -Z.
  glm::mat4 flip = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f));
  return flip * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec2 Camera::WorldToScreen(glm::vec3 world, glm::ivec2 viewport) const {
  glm::vec2 size(viewport);
  glm::vec4 clip = ProjectionMatrix(size.x / size.y) * ViewMatrix() * glm::vec4(world, 1.f);
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // NDC y points up and window y down: in 800 x 600, NDC (0, 1) becomes pixel (400, 0).
  return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y};
}

Environment* Environment::current() {
  Environment* newest = nullptr;
  for (Environment* e : FindObjectsOfType<Environment>())
    if (e->enabled()) newest = e;
  return newest;
}

}  // namespace sc
