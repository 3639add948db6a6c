#pragma once
// View-frustum culling: the six planes of a view-projection matrix, tested against boxes.
#include "platform/render/mesh.h"

#include <glm/glm.hpp>

#include <array>

namespace sc {

class Frustum {
 public:
  // Planes of the clip volume of an OpenGL view-projection (or light) matrix, normals inward.
  explicit Frustum(const glm::mat4& viewProjection);
  // False only when the box lies wholly outside one plane; may keep a box just off a corner.
  bool Intersects(const Bounds& worldBox) const;

 private:
  std::array<glm::vec4, 6> planes_;
};

}  // namespace sc
