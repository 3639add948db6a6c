#include "platform/vehicle/car_model.h"

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace sc {
namespace {

const glm::vec4 kTyre{0.11f, 0.11f, 0.13f, 1.f};
const glm::vec4 kRimWindow{0.07f, 0.08f, 0.1f, 1.f};  // the dark gaps between the spokes
constexpr int kWheelSegments = 14;
constexpr int kSpokes = 5;

// Flat-shaded triangles in one colour, each turned to face `outward`.
struct Builder {
  Mesh& mesh;
  glm::vec4 colour;

  void Vertex(glm::vec3 p, glm::vec3 n) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.colors.push_back(colour);
    mesh.indices.push_back(static_cast<uint32_t>(mesh.positions.size() - 1));
  }
  void Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float length = glm::length(n);
    if (length < 1e-9f) return;  // nothing to see
    n /= length;
    if (glm::dot(n, outward) < 0.f) std::swap(b, c), n = -n;
    Vertex(a, n), Vertex(b, n), Vertex(c, n);
  }
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
  }
  // Smooth across the triangle: each corner keeps its own normal.
  void SmoothTri(std::array<std::pair<glm::vec3, glm::vec3>, 3> v) {
    glm::vec3 n = glm::cross(v[1].first - v[0].first, v[2].first - v[0].first);
    if (glm::length(n) < 1e-9f) return;
    if (glm::dot(n, v[0].second + v[1].second + v[2].second) < 0.f) std::swap(v[1], v[2]);
    for (const auto& [p, normal] : v) Vertex(p, normal);
  }
};

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area: positive when the points run counter-clockwise.
float Area2(const std::vector<glm::vec2>& p) {
  float sum = 0.f;
  for (size_t i = 0; i < p.size(); ++i) sum += Cross(p[i], p[(i + 1) % p.size()]);
  return sum;
}

bool SegmentsMeet(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  auto side = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) {
    float v = Cross(q - p, r - p);
    return v > 1e-7f ? 1 : (v < -1e-7f ? -1 : 0);
  };
  auto within = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) {  // r on the line pq: between them?
    return std::min(p.x, q.x) - 1e-6f <= r.x && r.x <= std::max(p.x, q.x) + 1e-6f &&
           std::min(p.y, q.y) - 1e-6f <= r.y && r.y <= std::max(p.y, q.y) + 1e-6f;
  };
  int d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && within(a, b, c)) || (d2 == 0 && within(a, b, d)) || (d3 == 0 && within(c, d, a)) ||
         (d4 == 0 && within(c, d, b));
}

// "" when the closed outline is simple: no point twice in a row, no edge meeting another but
// its neighbours at their shared point.
std::string Crossing(const std::vector<glm::vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    if (glm::distance(p[i], p[(i + 1) % n]) < 1e-4f) return fmt::format("points {} and {} are the same", i, (i + 1) % n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a point
      if (SegmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
        return fmt::format("the edges from point {} and from point {} cross", i, j);
    }
  return "";
}

bool Inside(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return Cross(b - a, p - a) >= -1e-9f && Cross(c - b, p - b) >= -1e-9f && Cross(a - c, p - c) >= -1e-9f;
}

// Ear clipping of a simple counter-clockwise outline; false when it finds no ear.
bool Triangulate(const std::vector<glm::vec2>& p, std::vector<std::array<size_t, 3>>& out) {
  std::vector<size_t> left(p.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  while (left.size() > 3) {
    bool clipped = false;
    for (size_t i = 0; i < left.size() && !clipped; ++i) {
      size_t a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
      float turn = Cross(p[b] - p[a], p[c] - p[b]);
      if (std::abs(turn) < 1e-9f) {  // a point on a straight run adds no triangle
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
        continue;
      }
      if (turn < 0.f) continue;  // a dent, not an ear
      bool empty = std::none_of(left.begin(), left.end(), [&](size_t k) {
        return k != a && k != b && k != c && p[k] != p[a] && p[k] != p[b] && p[k] != p[c] && Inside(p[k], p[a], p[b], p[c]);
      });
      if (!empty) continue;
      out.push_back({a, b, c});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) return false;
  }
  if (std::abs(Cross(p[left[1]] - p[left[0]], p[left[2]] - p[left[1]])) >= 1e-9f) out.push_back({left[0], left[1], left[2]});
  return true;
}

// The outline moved in by d along each edge's normal, its corners mitred (sharp ones cut short).
std::vector<glm::vec2> Inset(const std::vector<glm::vec2>& p, float d) {
  size_t n = p.size();
  std::vector<glm::vec2> in(n);
  auto inward = [](glm::vec2 from, glm::vec2 to) {
    glm::vec2 e = glm::normalize(to - from);
    return glm::vec2(-e.y, e.x);  // left of the edge: inside a counter-clockwise outline
  };
  for (size_t i = 0; i < n; ++i) {
    glm::vec2 n0 = inward(p[(i + n - 1) % n], p[i]), n1 = inward(p[i], p[(i + 1) % n]);
    glm::vec2 m = n0 + n1;
    m = glm::length(m) < 1e-4f ? n0 : glm::normalize(m);
    in[i] = p[i] + m * (d / std::max(glm::dot(m, n0), 0.35f));
  }
  return in;
}

float HalfWidth(const CarPart& h, float y) {
  const auto& w = h.widths;
  if (y <= w.front().x) return w.front().y * 0.5f;
  for (size_t i = 1; i < w.size(); ++i)
    if (y <= w[i].x) return glm::mix(w[i - 1].y, w[i].y, (y - w[i - 1].x) / (w[i].x - w[i - 1].x)) * 0.5f;
  return w.back().y * 0.5f;
}

// A hull's outline counter-clockwise, the same cut back by the bevel, and the triangles that
// fill the cut-back one; or why there are none.
struct HullShape {
  std::vector<glm::vec2> outline, inset;
  std::vector<std::array<size_t, 3>> sides;
  std::string problem;
};

HullShape Shape(const CarPart& h) {
  HullShape s;
  // Checked as given, so a fault names the points as the content lists them.
  if ((s.problem = Crossing(h.profile)).empty() && std::abs(Area2(h.profile)) < 2e-4f)
    s.problem = "the outline encloses no area";
  if (!s.problem.empty()) return s;
  std::vector<glm::vec2> given = h.profile;
  if (Area2(given) < 0.f) std::reverse(given.begin(), given.end());
  // A point wherever an edge passes one of the widths' heights: then each edge keeps to one
  // straight run of the width, and the skin across it meets the sides.
  for (size_t i = 0; i < given.size(); ++i) {
    glm::vec2 a = given[i], b = given[(i + 1) % given.size()];
    s.outline.push_back(a);
    std::vector<float> between;
    for (glm::vec2 w : h.widths)
      if (std::min(a.y, b.y) + 1e-3f < w.x && w.x < std::max(a.y, b.y) - 1e-3f)
        between.push_back((w.x - a.y) / (b.y - a.y));
    std::sort(between.begin(), between.end());
    for (float t : between) s.outline.push_back(a + (b - a) * t);
  }
  for (glm::vec2 p : s.outline)
    if (HalfWidth(h, p.y) <= h.bevel) {
      s.problem = fmt::format("a bevel of {} m needs every width above {} m, found {} m at y = {}", h.bevel,
                              2.f * h.bevel, 2.f * HalfWidth(h, p.y), p.y);
      return s;
    }
  s.inset = h.bevel > 0.f ? Inset(s.outline, h.bevel) : s.outline;
  if (!Crossing(s.inset).empty() || Area2(s.inset) <= 0.f || !Triangulate(s.inset, s.sides))
    s.problem = fmt::format("a bevel of {} m is too deep for the outline: cut back, its edges cross", h.bevel);
  return s;
}

// The pieces of a triangle between consecutive heights of `cuts` (rising), each convex: on a
// side where the width changes with height, a piece that stays between two of the widths' heights
// is flat.
std::vector<std::vector<glm::vec2>> CutAcross(std::vector<glm::vec2> tri, const std::vector<float>& cuts) {
  auto clip = [](const std::vector<glm::vec2>& poly, float y, float keep) {  // keep: +1 above y, -1 below
    std::vector<glm::vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
      float da = (a.y - y) * keep, db = (b.y - y) * keep;
      if (da >= 0.f) out.push_back(a);
      if ((da < 0.f) != (db < 0.f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
  };
  std::vector<std::vector<glm::vec2>> pieces;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    std::vector<glm::vec2> piece = tri;
    if (k > 0) piece = clip(piece, cuts[k - 1], 1.f);
    if (k < cuts.size() && piece.size() >= 3) piece = clip(piece, cuts[k], -1.f);
    if (piece.size() >= 3) pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::shared_ptr<Mesh> HullMesh(const CarPart& h) {
  HullShape s = Shape(h);  // the reader checked that it builds
  auto m = std::make_shared<Mesh>();
  Builder b{*m, h.color};
  auto at = [](glm::vec2 zy, float x) { return glm::vec3(x, zy.y, zy.x); };
  const auto& out = s.outline;
  const auto& in = s.inset;
  size_t n = out.size();
  std::vector<float> cuts;
  for (glm::vec2 w : h.widths) cuts.push_back(w.x);
  for (float side : {-1.f, 1.f}) {
    glm::vec3 across(side, 0.f, 0.f);
    auto onSide = [&](glm::vec2 zy) { return at(zy, side * HalfWidth(h, zy.y)); };
    for (const auto& t : s.sides)
      for (const auto& piece : CutAcross({in[t[0]], in[t[1]], in[t[2]]}, cuts))
        for (size_t k = 2; k < piece.size(); ++k) b.Tri(onSide(piece[0]), onSide(piece[k - 1]), onSide(piece[k]), across);
    if (h.bevel <= 0.f) continue;
    for (size_t k = 0; k < n; ++k) {
      size_t k1 = (k + 1) % n;
      glm::vec2 d = out[k1] - out[k];
      glm::vec3 outward = across + glm::normalize(glm::vec3(0.f, -d.x, d.y));
      b.Quad(at(out[k], side * (HalfWidth(h, out[k].y) - h.bevel)), at(out[k1], side * (HalfWidth(h, out[k1].y) - h.bevel)),
             at(in[k1], side * HalfWidth(h, in[k1].y)), at(in[k], side * HalfWidth(h, in[k].y)), outward);
    }
  }
  for (size_t k = 0; k < n; ++k) {
    size_t k1 = (k + 1) % n;
    glm::vec2 d = out[k1] - out[k];
    float w0 = HalfWidth(h, out[k].y) - h.bevel, w1 = HalfWidth(h, out[k1].y) - h.bevel;
    b.Quad(at(out[k], -w0), at(out[k], w0), at(out[k1], w1), at(out[k1], -w1), glm::vec3(0.f, -d.x, d.y));
  }
  m->Changed();
  return m;
}

// Bands of a surface turned about X through (radius, x) points, smooth around and flat across.
void Lathe(Builder& b, std::initializer_list<glm::vec2> profile, int segments) {
  const glm::vec2* points = profile.begin();
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    glm::vec2 p0 = points[i], p1 = points[i + 1], d = p1 - p0;
    glm::vec2 n = glm::normalize(glm::vec2(-d.y, d.x));  // (radius, x)
    if (n.x < 0.f) n = -n;  // away from the axle
    for (int s = 0; s < segments; ++s) {
      float a0 = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      float a1 = glm::two_pi<float>() * static_cast<float>(s + 1) / static_cast<float>(segments);
      auto vertex = [&](glm::vec2 p, float a) {
        glm::vec3 radial(0.f, std::cos(a), std::sin(a));
        return std::pair{glm::vec3(p.y, 0.f, 0.f) + radial * p.x, glm::normalize(glm::vec3(n.y, 0.f, 0.f) + radial * n.x)};
      };
      b.SmoothTri({vertex(p0, a0), vertex(p1, a0), vertex(p1, a1)});
      b.SmoothTri({vertex(p0, a0), vertex(p1, a1), vertex(p0, a1)});
    }
  }
}

// A tyre with a rounded tread and, on each side, a rim of `rim` colour with dark windows
// between its spokes, so the wheel's turning shows.
std::shared_ptr<Mesh> WheelMesh(float r, float w, glm::vec4 rim) {
  auto m = std::make_shared<Mesh>();
  float rimR = r * 0.62f, x = w * 0.5f;
  Builder tyre{*m, kTyre};
  Lathe(tyre, {{rimR, x}, {r, x * 0.72f}, {r, -x * 0.72f}, {rimR, -x}}, kWheelSegments);
  for (float side : {-1.f, 1.f}) {
    glm::vec3 face(side, 0.f, 0.f);
    auto on = [&](float radius, float a, float lift) {
      return glm::vec3(side * (x + lift), radius * std::cos(a), radius * std::sin(a));
    };
    Builder disc{*m, rim};
    for (int s = 0; s < kWheelSegments; ++s) {
      float a0 = glm::two_pi<float>() * static_cast<float>(s) / kWheelSegments;
      float a1 = glm::two_pi<float>() * static_cast<float>(s + 1) / kWheelSegments;
      disc.Tri(on(0.f, 0.f, 0.f), on(rimR, a0, 0.f), on(rimR, a1, 0.f), face);
    }
    Builder windows{*m, kRimWindow};
    for (int k = 0; k < kSpokes; ++k) {
      float a = glm::two_pi<float>() * (static_cast<float>(k) + 0.5f) / kSpokes;
      constexpr float kLift = 0.004f;
      windows.Quad(on(rimR * 0.3f, a - 0.3f, kLift), on(rimR * 0.3f, a + 0.3f, kLift), on(rimR * 0.84f, a + 0.42f, kLift),
                   on(rimR * 0.84f, a - 0.42f, kLift), face);
    }
  }
  m->Changed();
  return m;
}

std::shared_ptr<Mesh> Painted(std::shared_ptr<Mesh> m, glm::vec4 color) {
  m->colors.assign(m->positions.size(), color);
  m->Changed();
  return m;
}

}  // namespace

glm::mat4 PartMatrix(const CarPart& p) {
  return glm::translate(glm::mat4(1.f), p.offset) * glm::mat4_cast(glm::quat(glm::radians(p.rotation)));
}

std::shared_ptr<Mesh> BuildPartMesh(const CarTemplate& t, const CarPart& p) {
  switch (p.shape) {
    case CarPart::Shape::Box: return Painted(Mesh::Box(p.size), p.color);
    case CarPart::Shape::Wedge: return Painted(Mesh::Wedge(p.size), p.color);
    case CarPart::Shape::Cylinder: return Painted(Mesh::Cylinder(p.size.x * 0.5f, p.size.y, 12), p.color);
    case CarPart::Shape::Wheel: return WheelMesh(t.wheelRadius, t.wheelWidth, p.color);
    case CarPart::Shape::Hull: return HullMesh(p);
  }
  return nullptr;
}

CarMeshes BuildCarMeshes(const CarTemplate& t) {
  std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>> lit, glowing;
  for (const CarPart& p : t.body) (p.glow ? glowing : lit).emplace_back(BuildPartMesh(t, p), PartMatrix(p));
  return {Mesh::Merge(lit), glowing.empty() ? nullptr : Mesh::Merge(glowing),
          WheelMesh(t.wheelRadius, t.wheelWidth, t.rimColor)};
}

std::string HullProblem(const CarPart& hull) { return Shape(hull).problem; }

}  // namespace sc
