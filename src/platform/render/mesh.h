#pragma once
// Triangle meshes as plain CPU data. The renderer uploads a mesh on its first draw and again
// whenever `version` changes; a mesh never touches the GPU itself, so headless runs use it freely.
// Winding: for each triangle (a, b, c), cross(b - a, c - a) points outward, as do the normals.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sc {

struct Bounds {
  glm::vec3 min{0.f}, max{0.f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
  // The axis-aligned box around this box after transform m.
  Bounds Transformed(const glm::mat4& m) const;
};

class Mesh {
 public:
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // one per position
  std::vector<glm::vec4> colors;   // empty, or one per position (multiplies the renderer colour)
  std::vector<uint32_t> indices;   // triangles

  // Call after editing the arrays: refreshes bounds and makes the renderer upload again.
  void Changed();
  const Bounds& bounds() const { return bounds_; }
  uint64_t id() const { return id_; }
  unsigned version() const { return version_; }

  // Centred on the origin.
  static std::shared_ptr<Mesh> Box(glm::vec3 size);
  // A ramp over a size.x × size.z footprint centred on the origin, its floor at y = 0, its top
  // rising along +Z from 0 at z = -size.z/2 to size.y at z = +size.z/2.
  static std::shared_ptr<Mesh> Wedge(glm::vec3 size);
  // Axis Y, centred on the origin, capped at both ends.
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments);
  // In the XZ plane facing +Y, centred on the origin.
  static std::shared_ptr<Mesh> Plane(glm::vec2 size);
  static std::shared_ptr<Mesh> Sphere(float radius, int segments);
  // One mesh from parts, each transformed by its matrix (normals by its inverse transpose).
  // Vertex colours survive when any part has them; parts without get white.
  static std::shared_ptr<Mesh> Merge(const std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>>& parts);

 private:
  uint64_t id_ = NextId();
  unsigned version_ = 0;
  Bounds bounds_;
  static uint64_t NextId();
};

}  // namespace sc
