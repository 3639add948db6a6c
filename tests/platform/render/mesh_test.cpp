/*
 * Builds primitive and merged meshes and checks their geometry by arithmetic, without a window or
 * a renderer. Shape table rows feed a shared helper that tests winding, normals and triangle area
 * against a point inside the solid, and the merge test reuses that helper on each half of its
 * result. The plane has no inside, so it gets its own upward check. The remaining tests cover the
 * wedge's slope, the bounds and version after an edit, and bounds carried through a matrix.
 */
#include "platform/render/mesh.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <string>

namespace sc {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every triangle winds outward from the solid's centre, agrees with its vertex normals, and
// the normals are unit length.
void ExpectClosedConvexOutward(const Mesh& m, glm::vec3 inside) {
  // A failed ASSERT returns from this helper alone, so the calling test carries on. It still stops
  // the loops below from indexing past the normals or reading a partial triangle.
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (const auto& n : m.normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    ASSERT_LT(std::max({a, b, c}), m.positions.size());
    // The cross product's length is twice the triangle's area, so zero means repeated or collinear
    // corners, as a badly built sphere pole would give.
    glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    ASSERT_GT(glm::length(face), 0.f) << "degenerate triangle " << i / 3;
    glm::vec3 centroid = (m.positions[a] + m.positions[b] + m.positions[c]) / 3.f;
    // Positive when the inside point lies behind the triangle's plane. In a convex solid that
    // holds for whichever interior point is chosen, so it need not be the exact centre.
    EXPECT_GT(glm::dot(face, centroid - inside), 0.f) << "triangle " << i / 3 << " winds inward";
    // Only the sign is compared, because smooth normals on a sphere or cylinder differ from the
    // flat face normal.
    for (uint32_t v : {a, b, c}) EXPECT_GT(glm::dot(face, m.normals[v]), 0.f) << "normal against winding";
  }
}

struct Shape {
  std::string name;
  std::function<std::shared_ptr<Mesh>()> make;
  size_t vertices, indices;
  Bounds bounds;
  glm::vec3 inside;
};

TEST(Mesh, PrimitivesAreClosedOutwardAndBounded) {
  // Counts follow from unshared corners: a box has 6 faces x 4 = 24 vertices and 6 x 2 x 3 = 36
  // indices. A wedge has 3 quads and 2 triangles, so 12 + 6 = 18 vertices and 8 x 3 = 24 indices.
  // Its inside point sits at y 0.3, under a slope that is 0.7 high at z 0.8.
  const Shape shapes[] = {
      {"box", [] { return Mesh::Box({2, 4, 6}); }, 24, 36, {{-1, -2, -3}, {1, 2, 3}}, {0, 0, 0}},
      {"wedge", [] { return Mesh::Wedge({2, 1, 4}); }, 18, 24, {{-1, 0, -2}, {1, 1, 2}}, {0, 0.3f, 0.8f}},
      {"cylinder", [] { return Mesh::Cylinder(0.5f, 2, 16); }, 16 * 4 + 2 * 17, 16 * 6 + 2 * 16 * 3,
       {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}, {0, 0, 0}},
      // 12 segments x 6 rings; the rings at the poles have one triangle per segment, not two.
      {"sphere", [] { return Mesh::Sphere(2, 12); }, 13 * 7, 12 * (2 * 6 - 2) * 3, {{-2, -2, -2}, {2, 2, 2}}, {0, 0, 0}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    auto m = s.make();
    EXPECT_EQ(m->positions.size(), s.vertices);
    EXPECT_EQ(m->indices.size(), s.indices);
    ExpectNear(m->bounds().min, s.bounds.min, 1e-3f);
    ExpectNear(m->bounds().max, s.bounds.max, 1e-3f);
    ExpectClosedConvexOutward(*m, s.inside);
  }
}

TEST(Mesh, PlaneFacesUp) {
  auto m = Mesh::Plane({10, 4});
  EXPECT_EQ(m->positions.size(), 4u);
  EXPECT_EQ(m->indices.size(), 6u);
  for (size_t i = 0; i < m->indices.size(); i += 3) {
    glm::vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], c = m->positions[m->indices[i + 2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.f);
  }
  ExpectNear(m->bounds().min, {-5, 0, -2});
  ExpectNear(m->bounds().max, {5, 0, 2});
}

TEST(Mesh, WedgeRisesAlongPlusZ) {
  glm::vec3 size(3, 2, 8);
  auto m = Mesh::Wedge(size);
  // Height at the low end is 0 and at the high end size.y; the slope's normal leans back to -Z.
  for (const auto& p : m->positions) {
    // With size (3, 2, 8) the low end is z = -4. The slope's height is (z + 4) / 8 * 2, so 1 at z
    // = 0 and 2 at z = 4.
    if (p.z < -size.z / 2 + 1e-4f) {
      EXPECT_NEAR(p.y, 0.f, 1e-5f);
    }
    EXPECT_LE(p.y, (p.z + size.z / 2) / size.z * size.y + 1e-4f) << "a point above the slope";
  }
  bool foundSlope = false;
  // The slope runs along (0, 2, 8), and (0, 8, -2) is perpendicular to it: 2 * 8 - 8 * 2 = 0.
  glm::vec3 expected = glm::normalize(glm::vec3(0, size.z, -size.y));
  for (const auto& n : m->normals)
    if (glm::length(n - expected) < 1e-4f) foundSlope = true;
  EXPECT_TRUE(foundSlope);
}

TEST(Mesh, MergeTransformsPartsAndKeepsWindingUnderMirrors) {
  auto box = Mesh::Box(glm::vec3(1));
  auto tinted = Mesh::Box(glm::vec3(1));
  // Only this part has colours, so the merge must fill in white for the other to keep one colour
  // per vertex.
  tinted->colors.assign(tinted->positions.size(), glm::vec4(1, 0, 0, 1));
  glm::mat4 left = glm::translate(glm::mat4(1), {-2, 0, 0});
  // The scale applies before the move. Its negative x flips the triangles' winding, which the
  // merge has to turn back, and its y of 2 stretches the box to -1..1.
  glm::mat4 mirrored = glm::scale(glm::translate(glm::mat4(1), {2, 0, 0}), {-1, 2, 1});
  auto m = Mesh::Merge({{box, left}, {tinted, mirrored}});

  ASSERT_EQ(m->positions.size(), 48u);
  ASSERT_EQ(m->indices.size(), 72u);
  ExpectNear(m->bounds().min, {-2.5f, -1, -0.5f});
  ExpectNear(m->bounds().max, {2.5f, 1, 0.5f});
  ASSERT_EQ(m->colors.size(), 48u);
  EXPECT_EQ(m->colors[0], glm::vec4(1));
  EXPECT_EQ(m->colors[24], glm::vec4(1, 0, 0, 1));

  // Two boxes apart are not convex around one point, so the merged mesh is split again at vertex
  // 24 and index 36, and each half is tested from its own centre.
  Mesh first, second;
  first.positions.assign(m->positions.begin(), m->positions.begin() + 24);
  first.normals.assign(m->normals.begin(), m->normals.begin() + 24);
  first.indices.assign(m->indices.begin(), m->indices.begin() + 36);
  second.positions.assign(m->positions.begin() + 24, m->positions.end());
  second.normals.assign(m->normals.begin() + 24, m->normals.end());
  for (size_t i = 36; i < 72; ++i) second.indices.push_back(m->indices[i] - 24);
  ExpectClosedConvexOutward(first, {-2, 0, 0});
  ExpectClosedConvexOutward(second, {2, 0, 0});
}

TEST(Mesh, ChangedRefreshesBoundsAndVersion) {
  auto m = Mesh::Box(glm::vec3(1));
  unsigned before = m->version();
  m->positions.push_back({0, 5, 0});
  m->normals.push_back({0, 1, 0});
  m->Changed();
  EXPECT_NE(m->version(), before);
  EXPECT_FLOAT_EQ(m->bounds().max.y, 5.f);
  // Equal geometry does not mean an equal id.
  EXPECT_NE(Mesh::Box(glm::vec3(1))->id(), m->id());
}

TEST(Bounds, TransformedEnclosesTheRotatedBox) {
  Bounds unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  // Read right to left: scale, turn about y, then move. The turn leaves y at -0.5..0.5.
  glm::mat4 m = glm::translate(glm::mat4(1), {10, 0, 0}) * glm::rotate(glm::mat4(1), glm::radians(45.f), {0, 1, 0}) *
                glm::scale(glm::mat4(1), {2, 1, 1});
  Bounds b = unit.Transformed(m);
  // A 2 x 1 footprint turned 45 degrees reaches (2 + 1) / 2 * cos 45 in x and z.
  float reach = 1.5f * std::sqrt(0.5f);
  ExpectNear(b.min, {10 - reach, -0.5f, -reach});
  ExpectNear(b.max, {10 + reach, 0.5f, reach});
}

}  // namespace
}  // namespace sc
