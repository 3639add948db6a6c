/*
 * Builds triangle meshes on the CPU: a few basic solids, a flat plane, and a merge of existing
 * meshes under transforms. Each builder appends vertices and triangles to a fresh mesh, then
 * recomputes its box and raises its version as the last step. The solids leave winding to a helper
 * that compares each triangle with an outward direction, so corner order within a face is free.
 * Merging copies indices directly, and so has to correct winding itself.
 */
#include "platform/render/mesh.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace sc {

Bounds Bounds::Transformed(const glm::mat4& m) const {
  // Only the centre goes through the full matrix. Each half extent then adds the absolute value of
  // its matrix column, which bounds all eight corners without visiting them. A box with half
  // extents of 1 turned 45 degrees about Y reaches 0.707 + 0.707 = 1.414 along X.
  glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.f));
  glm::vec3 e = extents();
  glm::vec3 reach = glm::abs(glm::vec3(m[0])) * e.x + glm::abs(glm::vec3(m[1])) * e.y + glm::abs(glm::vec3(m[2])) * e.z;
  return {c - reach, c + reach};
}

uint64_t Mesh::NextId() {
  // Atomic, so meshes created on different threads still draw different ids; counting starts at 1.
  static std::atomic<uint64_t> next{1};
  return next++;
}

void Mesh::Changed() {
  if (positions.empty()) {
    bounds_ = {};
  } else {
    // Seeded from a real vertex: starting from a zero box would stretch the bounds to the origin
    // for a mesh that lies away from it.
    bounds_ = {positions[0], positions[0]};
    for (const auto& p : positions) {
      bounds_.min = glm::min(bounds_.min, p);
      bounds_.max = glm::max(bounds_.max, p);
    }
  }
  ++version_;
}

namespace {

uint32_t AddVertex(Mesh& m, glm::vec3 p, glm::vec3 n) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// Orders the triangle so its winding faces `outward`, whatever order the caller listed it in.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
  // Only the sign of the dot product matters, so `outward` need not be unit length or exactly
  // perpendicular.
  glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(n, outward) < 0.f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat face from corners listed around its edge (three or four).
void AddFace(Mesh& m, std::initializer_list<glm::vec3> corners, glm::vec3 normal) {
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (const auto& p : corners) AddVertex(m, p, normal);
  // A fan from the first corner: four corners give (0,1,2) and (0,2,3). This needs a convex
  // outline.
  for (uint32_t i = 2; i < corners.size(); ++i) AddTriangle(m, first, first + i - 1, first + i, normal);
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
  m->Changed();
  return m;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Box(glm::vec3 size) {
  auto m = std::make_shared<Mesh>();
  glm::vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.f, 1.f}) {
      // For axis 0 and sign +1, n is +X while u and v hold the Y and Z half sizes. Every face gets
      // its own four corners, 24 in all, so normals stay flat at the edges.
      glm::vec3 n(0.f), u(0.f), v(0.f);
      n[axis] = sign;
      u[(axis + 1) % 3] = h[(axis + 1) % 3];
      v[(axis + 2) % 3] = h[(axis + 2) % 3];
      glm::vec3 c = n * h[axis];
      AddFace(*m, {c - u - v, c + u - v, c + u + v, c - u + v}, n);
    }
  }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Wedge(glm::vec3 size) {
  auto m = std::make_shared<Mesh>();
  float x = size.x * 0.5f, y = size.y, z = size.z * 0.5f;
  AddFace(*m, {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}, {0, -1, 0});
  AddFace(*m, {{-x, 0, z}, {x, 0, z}, {x, y, z}, {-x, y, z}}, {0, 0, 1});
  // The slope runs along (0, size.y, size.z), and this normal has a zero dot product with it. A
  // height of 3 over a depth of 4 gives (0, 0.8, -0.6).
  AddFace(*m, {{-x, 0, -z}, {x, 0, -z}, {x, y, z}, {-x, y, z}}, glm::normalize(glm::vec3(0, size.z, -size.y)));
  AddFace(*m, {{-x, 0, -z}, {-x, 0, z}, {-x, y, z}}, {-1, 0, 0});
  AddFace(*m, {{x, 0, -z}, {x, 0, z}, {x, y, z}}, {1, 0, 0});
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  // With two segments, opposite directions would cancel in `out` below and leave no outward side
  // to test.
  segments = std::max(segments, 3);
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  auto ring = [&](int i) {
    float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    return glm::vec3(std::cos(a), 0.f, std::sin(a));
  };
  for (int i = 0; i < segments; ++i) {
    glm::vec3 d0 = ring(i), d1 = ring(i + 1);
    uint32_t a = AddVertex(*m, d0 * radius + glm::vec3(0, -h, 0), d0);
    uint32_t b = AddVertex(*m, d1 * radius + glm::vec3(0, -h, 0), d1);
    uint32_t c = AddVertex(*m, d1 * radius + glm::vec3(0, h, 0), d1);
    uint32_t d = AddVertex(*m, d0 * radius + glm::vec3(0, h, 0), d0);
    glm::vec3 out = d0 + d1;
    AddTriangle(*m, a, b, c, out);
    AddTriangle(*m, a, c, d, out);
  }
  for (float sign : {-1.f, 1.f}) {
    glm::vec3 n(0, sign, 0);
    uint32_t centre = AddVertex(*m, n * h, n);
    uint32_t first = static_cast<uint32_t>(m->positions.size());
    // The rim is duplicated because the caps need vertical normals where the side has radial ones.
    for (int i = 0; i < segments; ++i) AddVertex(*m, ring(i) * radius + n * h, n);
    for (int i = 0; i < segments; ++i)
      AddTriangle(*m, centre, first + i, first + (i + 1) % segments, n);
  }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Plane(glm::vec2 size) {
  auto m = std::make_shared<Mesh>();
  float x = size.x * 0.5f, z = size.y * 0.5f;
  AddFace(*m, {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}, {0, 1, 0});
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
  segments = std::max(segments, 4);
  int rings = std::max(segments / 2, 2);
  auto m = std::make_shared<Mesh>();
  for (int r = 0; r <= rings; ++r) {
    float polar = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
    // The last column repeats the first one's positions, so a quad can use s + 1 without wrapping.
    // 16 segments give 9 rows of 17 vertices.
    for (int s = 0; s <= segments; ++s) {
      float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      glm::vec3 n(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
      AddVertex(*m, n * radius, n);
    }
  }
  auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      glm::vec3 out = m->normals[a] + m->normals[b] + m->normals[c] + m->normals[d];
      if (r != 0) AddTriangle(*m, a, b, c, out);           // the poles' quads are triangles
      if (r != rings - 1) AddTriangle(*m, a, c, d, out);
    }
  }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Merge(const std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>>& parts) {
  auto m = std::make_shared<Mesh>();
  // Decided before copying: an uncoloured part ahead of a coloured one must already add white, or
  // colours would no longer line up with positions.
  bool anyColors = std::any_of(parts.begin(), parts.end(), [](const auto& p) { return !p.first->colors.empty(); });
  for (const auto& [part, matrix] : parts) {
    // Part indices start at 0, so they shift by the vertices already merged: after a 24-vertex
    // box, the next part's index 0 becomes 24.
    uint32_t base = static_cast<uint32_t>(m->positions.size());
    // Keeps normals perpendicular to surfaces under uneven scaling; the matrix must be invertible.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    for (size_t i = 0; i < part->positions.size(); ++i) {
      m->positions.push_back(glm::vec3(matrix * glm::vec4(part->positions[i], 1.f)));
      m->normals.push_back(glm::normalize(normalMatrix * part->normals[i]));
      if (anyColors) m->colors.push_back(part->colors.empty() ? glm::vec4(1.f) : part->colors[i]);
    }
    // A mirroring matrix turns the winding inside out; swapping two corners turns it back.
    bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.f;
    for (size_t i = 0; i + 2 < part->indices.size(); i += 3) {
      uint32_t a = part->indices[i], b = part->indices[i + 1], c = part->indices[i + 2];
      if (mirrored) std::swap(b, c);
      m->indices.insert(m->indices.end(), {base + a, base + b, base + c});
    }
  }
  return Finish(m);
}

}  // namespace sc
