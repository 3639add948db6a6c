#include "platform/render/frustum.h"

namespace sc {

Frustum::Frustum(const glm::mat4& m) {
  // Rows of the matrix; a point is inside when -w <= x, y, z <= w in clip space.
  glm::vec4 row[4];
  for (int i = 0; i < 4; ++i) row[i] = glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
  planes_ = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
             row[3] - row[1], row[3] + row[2], row[3] - row[2]};
  for (auto& p : planes_) p /= glm::length(glm::vec3(p));
}

bool Frustum::Intersects(const Bounds& box) const {
  glm::vec3 c = box.center(), e = box.extents();
  for (const auto& p : planes_) {
    glm::vec3 n(p);
    float reach = glm::dot(e, glm::abs(n));
    if (glm::dot(n, c) + p.w + reach < 0.f) return false;
  }
  return true;
}

}  // namespace sc
