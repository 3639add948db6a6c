#include "scenes/road_pieces.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sc {
namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
constexpr float kPi = glm::pi<float>();
constexpr float kKerbBand = 0.5f;  // metres of each colour, as the box kerbs' bands
constexpr int kMostKerbBands = 240;
// Lanes of a loop stay this far apart beyond their width, so entry and exit never touch.
constexpr float kLoopLaneGap = 4.f;
const glm::vec4 kKerbOrange{1.f, 0.5f, 0.05f, 1.f};
const glm::vec4 kKerbWhite{0.97f, 0.97f, 0.97f, 1.f};

float Ease(float t) { return t * t * (3.f - 2.f * t); }
float EaseSlope(float t) { return 6.f * t * (1.f - t); }

struct SurfacePoint {
  glm::vec3 position, normal;
};

// A piece's driving surface: `at(s, u)` is the point s metres along the centreline (0 ..
// length) and u metres right of it (-width/2 .. width/2), drawn and solid between the
// stations. A kicker stands on its base; the rest are decks kDeckThickness deep.
struct Strip {
  float length = 0.f, width = 0.f;
  std::vector<float> stations;  // distances along, 0 first and length last
  int columns = 1;              // across: more where the road twists or curls
  bool onBase = false;
  std::function<SurfacePoint(float s, float u)> at;

  float Across(int j) const { return width * (static_cast<float>(j) / static_cast<float>(columns) - 0.5f); }

  // The surface as drawn, between the grid's exact points: what kerbs and rails stand on, so
  // that they sit on the road seen and meet no fold of it.
  SurfacePoint Drawn(float d, float u) const {
    size_t i = static_cast<size_t>(std::upper_bound(stations.begin(), stations.end(), d) - stations.begin());
    i = std::clamp<size_t>(i, 1, stations.size() - 1) - 1;
    float f = std::clamp((u / width + 0.5f) * static_cast<float>(columns), 0.f, static_cast<float>(columns));
    int j = std::min(static_cast<int>(f), columns - 1);
    float g = (d - stations[i]) / (stations[i + 1] - stations[i]);
    f -= static_cast<float>(j);
    SurfacePoint a = at(stations[i], Across(j)), b = at(stations[i], Across(j + 1));
    SurfacePoint c = at(stations[i + 1], Across(j)), e = at(stations[i + 1], Across(j + 1));
    auto mix = [&](glm::vec3 p, glm::vec3 q, glm::vec3 r, glm::vec3 t) {
      return glm::mix(glm::mix(p, q, f), glm::mix(r, t, f), g);
    };
    return {mix(a.position, b.position, c.position, e.position),
            glm::normalize(mix(a.normal, b.normal, c.normal, e.normal))};
  }
};

std::vector<float> Even(float length, int segments) {
  std::vector<float> out;
  for (int i = 0; i <= segments; ++i) out.push_back(length * static_cast<float>(i) / static_cast<float>(segments));
  return out;
}

// A loop seen from the side is a teardrop: its curvature rises from nothing at the bottom to
// 1/radius at the top (as sin² along its length). The car enters as smoothly as onto a
// straight, and where it is fastest the turn is gentlest; a circle would load it with six g
// there and scrape its ends on the road. The profile ends 5.5 radii ahead of its start.
//
// The road is a helical strip on the cylinder across that profile: unrolled, the cylinder is a
// plane and the strip a straight road on it, so a car that enters straight rides round
// without steering and leaves straight, its lane shifted clear of the one it came in on.
// Short flat runs before and after keep both end edges level with the road they join.
struct Loop {
  static constexpr int kSamples = 2048;
  // Seen from the side the loop crosses itself low down, 0.554 of its length apart: there
  // the lanes must already have drawn apart by a lane and the gap.
  static constexpr float kCrossingApart = 0.554f;
  float radius, profile, slant, flat, length;
  glm::vec3 axis, along;           // the cylinder's axis; the bottom's tangent
  std::vector<glm::vec3> side;     // forward, up and heading (radians) every profile/kSamples

  Loop(float r, float width) : radius(r), profile(4.f * kPi * r) {
    float step = profile / kSamples, heading = 0.f;
    glm::vec2 at(0.f);
    for (int i = 0; i <= kSamples; ++i) {
      side.emplace_back(at, heading);
      // Midpoint steps: the heading half a step on gives the direction of the step.
      float mid = heading + 0.5f * step * Curvature((static_cast<float>(i) + 0.25f) * step);
      at += step * glm::vec2(std::cos(mid), std::sin(mid));
      heading += step * Curvature((static_cast<float>(i) + 0.5f) * step);
    }
    slant = 0.f;
    for (int i = 0; i < 4; ++i) slant = std::atan((width / std::cos(slant) + kLoopLaneGap) / kCrossingApart / profile);
    flat = width * 0.5f * std::sin(slant);
    length = (profile + 2.f * flat) / std::cos(slant);
    axis = {std::cos(slant), 0.f, std::sin(slant)};
    along = {-std::sin(slant), 0.f, std::cos(slant)};
  }

  float Curvature(float a) const {
    float s = std::sin(kPi * a / profile);
    return s * s / radius;
  }

  // The profile at a (0 .. profile): forward, up and heading, between samples.
  glm::vec3 Side(float a) const {
    float f = std::clamp(a / profile, 0.f, 1.f) * kSamples;
    int i = std::min(static_cast<int>(f), kSamples - 1);
    return glm::mix(side[i], side[i + 1], f - static_cast<float>(i));
  }

  SurfacePoint At(float s, float u) const {
    float arc = s * std::cos(slant) - u * std::sin(slant);
    float across = s * std::sin(slant) + u * std::cos(slant);
    glm::vec3 p = Side(arc - flat);
    float past = arc < flat ? arc - flat : std::max(0.f, arc - flat - profile);
    return {across * axis + (flat + p.x) * along + p.y * kUp + past * along,
            std::cos(p.z) * kUp - std::sin(p.z) * along};
  }

  // Along the centreline: a station every `turn` radians, and every `most` metres where the
  // road hardly turns.
  std::vector<float> Stations(float turn, float most) const {
    std::vector<float> out = {0.f, flat / std::cos(slant)};
    float last = 0.f;
    for (int i = 1; i <= kSamples; ++i) {
      float a = profile * static_cast<float>(i) / kSamples;
      if (i == kSamples || side[i].z - Side(last).z >= turn || a - last >= most) {
        out.push_back((flat + a) / std::cos(slant));
        last = a;
      }
    }
    out.push_back(length);
    return out;
  }
};

// The frame of a curve's centreline at t (0..1): its point, heading and the road's up, banked
// towards the inside. The bank eases in over the first third and out over the last, and the
// rise follows an eased profile, so both ends are level and join flat road without a step.
struct CurveFrame {
  glm::vec3 centre, heading, up;
};

CurveFrame Curve(const PieceShape& c, float t) {
  float turn = glm::radians(std::fabs(c.angle)), side = c.angle < 0.f ? -1.f : 1.f;
  float a = t * turn;
  glm::vec3 centre(side * c.radius * (1.f - std::cos(a)), c.rise * Ease(t), c.radius * std::sin(a));
  glm::vec3 heading = glm::normalize(
      glm::vec3(side * c.radius * turn * std::sin(a), c.rise * EaseSlope(t), c.radius * turn * std::cos(a)));
  glm::vec3 inward = side * glm::vec3(std::cos(a), 0.f, -side * std::sin(a));
  float bank = glm::radians(c.bank) * Ease(std::clamp(std::min(t, 1.f - t) * 3.f, 0.f, 1.f));
  glm::vec3 up = std::cos(bank) * kUp + std::sin(bank) * inward;
  up = glm::normalize(up - heading * glm::dot(up, heading));
  return {centre, heading, up};
}

// What is drawn, or with `solid` what the wheels meet: where the road bends up into a loop or a
// kicker, every edge between faces is a bump for a wheel at speed, and the fine collider is
// the same surface in many more and smaller faces.
Strip StripOf(const PieceShape& p, bool solid) {
  Strip s;
  s.width = p.width;
  if (p.kind == "curve") {
    s.length = p.radius * glm::radians(std::fabs(p.angle));
    // A station every 4.5 degrees of turn and every 2.5 of bank; a banked road twists, and
    // across it in columns a few metres wide it folds by no more than a few centimetres.
    int turns = static_cast<int>(std::ceil(std::fabs(p.angle) / 4.5f)), banks = static_cast<int>(std::ceil(p.bank * 6.f / 2.5f));
    s.stations = Even(s.length, std::max({4, turns, banks}));
    if (p.bank > 0.f) s.columns = static_cast<int>(std::ceil(p.width / 3.f));
    float length = s.length;
    s.at = [p, length](float d, float u) {
      CurveFrame f = Curve(p, d / length);
      return SurfacePoint{f.centre + u * glm::normalize(glm::cross(f.up, f.heading)), f.up};
    };
  } else if (p.kind == "slope") {
    s.length = p.length;
    s.stations = Even(s.length, std::clamp(static_cast<int>(std::ceil(p.length / 1.5f)), 8, 32));
    s.at = [p](float d, float u) {
      float t = d / p.length;
      glm::vec3 heading = glm::normalize(glm::vec3(0.f, p.rise * EaseSlope(t), p.length));
      return SurfacePoint{{u, p.rise * Ease(t), d}, glm::normalize(glm::cross(heading, glm::vec3(1, 0, 0)))};
    };
  } else if (p.kind == "kicker") {
    float angle = glm::radians(p.angle);
    s.length = p.radius * angle;
    s.stations = Even(s.length, std::max(4, static_cast<int>(std::ceil(p.angle / (solid ? 0.75f : 3.f)))));
    s.onBase = true;
    s.at = [r = p.radius](float d, float u) {
      float a = d / r;
      return SurfacePoint{{u, r * (1.f - std::cos(a)), r * std::sin(a)}, {0.f, std::cos(a), -std::sin(a)}};
    };
  } else {  // loop
    Loop loop(p.radius, p.width);
    s.length = loop.length;
    s.stations = solid ? loop.Stations(glm::radians(1.f), 0.75f) : loop.Stations(glm::radians(6.5f), 3.f);
    s.columns = static_cast<int>(std::ceil(p.width / 3.f));  // across, the lane curls with the loop
    s.at = [loop](float d, float u) { return loop.At(d, u); };
  }
  return s;
}

class MeshBuilder {
 public:
  explicit MeshBuilder(bool coloured) : coloured_(coloured) {}

  // Four corners listed around the face; it is made to face `outward`. With no normals given
  // it is shaded flat.
  void Quad(const glm::vec3 (&p)[4], glm::vec3 outward, const glm::vec3* normals = nullptr, glm::vec4 colour = {1, 1, 1, 1}) {
    glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]) + glm::cross(p[2] - p[0], p[3] - p[0]);
    if (glm::length(n) < 1e-6f) return;  // a face of no area (a kicker's edge at the ground)
    n = glm::normalize(n);
    if (glm::dot(n, outward) < 0.f) n = -n;
    uint32_t first = static_cast<uint32_t>(mesh_->positions.size());
    for (int i = 0; i < 4; ++i) {
      mesh_->positions.push_back(p[i]);
      mesh_->normals.push_back(normals ? normals[i] : n);
      if (coloured_) mesh_->colors.push_back(colour);
    }
    Triangle(first, first + 1, first + 2, n);
    Triangle(first, first + 2, first + 3, n);
  }

  std::shared_ptr<Mesh> Finish() {
    mesh_->Changed();
    return mesh_;
  }

 private:
  void Triangle(uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(mesh_->positions[b] - mesh_->positions[a], mesh_->positions[c] - mesh_->positions[a]);
    if (glm::dot(n, outward) < 0.f) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
  }

  bool coloured_;
  std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

// The deck: its surface, the sides and ends down to its underside, and the underside.
std::shared_ptr<Mesh> Deck(const Strip& s) {
  MeshBuilder b(false);
  auto under = [&](const SurfacePoint& p) {
    return s.onBase ? glm::vec3(p.position.x, 0.f, p.position.z) : p.position - p.normal * kDeckThickness;
  };
  std::vector<std::vector<SurfacePoint>> grid;  // [station][column]
  for (float d : s.stations) {
    grid.emplace_back();
    for (int j = 0; j <= s.columns; ++j) grid.back().push_back(s.at(d, s.Across(j)));
  }
  int n = static_cast<int>(s.stations.size()) - 1, c = s.columns;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < c; ++j) {
      const SurfacePoint &l0 = grid[i][j], &l1 = grid[i + 1][j], &r0 = grid[i][j + 1], &r1 = grid[i + 1][j + 1];
      glm::vec3 up = l0.normal + r1.normal;
      glm::vec3 normals[4] = {l0.normal, l1.normal, r1.normal, r0.normal};
      b.Quad({l0.position, l1.position, r1.position, r0.position}, up, normals);
      glm::vec3 downNormals[4] = {-l0.normal, -l1.normal, -r1.normal, -r0.normal};
      b.Quad({under(l0), under(l1), under(r1), under(r0)}, -up, s.onBase ? nullptr : downNormals);
    }
    const SurfacePoint &l0 = grid[i][0], &l1 = grid[i + 1][0], &r0 = grid[i][c], &r1 = grid[i + 1][c];
    glm::vec3 across = r0.position - l0.position;
    b.Quad({l0.position, l1.position, under(l1), under(l0)}, -across);
    b.Quad({r0.position, r1.position, under(r1), under(r0)}, across);
  }
  for (int j = 0; j < c; ++j) {
    glm::vec3 back = grid[0][j].position - grid[1][j].position, ahead = grid[n][j].position - grid[n - 1][j].position;
    b.Quad({grid[0][j].position, grid[0][j + 1].position, under(grid[0][j + 1]), under(grid[0][j])}, back);
    b.Quad({grid[n][j].position, grid[n][j + 1].position, under(grid[n][j + 1]), under(grid[n][j])}, ahead);
  }
  return b.Finish();
}

// A band along the road's edge from `outer` to `inner` (u across), raised `height` off the
// surface: its top, its face towards the road and, when `outside`, the face away from it;
// its ends closed where asked.
struct BandEnds {
  bool start, end;
};
void Band(MeshBuilder& b, const Strip& s, const std::vector<float>& stations, float outer, float inner, float height,
          bool outside, BandEnds closed, glm::vec4 colour) {
  auto raised = [&](float d, float u) {
    SurfacePoint p = s.Drawn(d, u);
    return p.position + p.normal * height;
  };
  size_t segments = stations.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    float a = stations[i], z = stations[i + 1];
    glm::vec3 o0 = s.Drawn(a, outer).position, o1 = s.Drawn(z, outer).position;
    glm::vec3 i0 = s.Drawn(a, inner).position, i1 = s.Drawn(z, inner).position;
    glm::vec3 to0 = raised(a, outer), to1 = raised(z, outer), ti0 = raised(a, inner), ti1 = raised(z, inner);
    glm::vec3 up = s.Drawn(a, inner).normal, in = i0 - o0;
    b.Quad({ti0, ti1, to1, to0}, up, nullptr, colour);
    b.Quad({i0, i1, ti1, ti0}, in, nullptr, colour);
    if (outside) b.Quad({o0, o1, to1, to0}, -in, nullptr, colour);
    if (i == 0 && closed.start) b.Quad({o0, i0, ti0, to0}, o0 - o1, nullptr, colour);
    if (i + 1 == segments && closed.end) b.Quad({o1, i1, ti1, to1}, o1 - o0, nullptr, colour);
  }
}

bool Has(const std::vector<std::string>& sides, const char* side) {
  return std::find(sides.begin(), sides.end(), side) != sides.end();
}

void Append(RoadMeshes& m, const Mesh& part) {
  uint32_t first = static_cast<uint32_t>(m.solidVertices.size());
  m.solidVertices.insert(m.solidVertices.end(), part.positions.begin(), part.positions.end());
  for (uint32_t i : part.indices) m.solidIndices.push_back(first + i);
}

}  // namespace

glm::mat4 Matrix(const Pose& p) { return glm::translate(glm::mat4(1.f), p.position) * glm::mat4_cast(p.rotation); }

bool IsRoad(const std::string& kind) {
  return kind == "curve" || kind == "loop" || kind == "kicker" || kind == "slope";
}

PieceEnds Ends(const PieceShape& p, const Pose& placement) {
  PieceEnds local;
  glm::vec3 h = p.size * 0.5f;
  if (p.kind == "box" || p.kind == "cylinder" || p.kind == "plane") {
    local.entry.position = {0.f, p.size.y, -h.z};
    local.exit.position = {0.f, p.size.y, h.z};
  } else if (p.kind == "ramp") {
    local.entry.position = {0.f, 0.f, -h.z};
    local.exit = {{0.f, p.size.y, h.z}, glm::angleAxis(-std::atan2(p.size.y, p.size.z), glm::vec3(1, 0, 0))};
  } else if (p.kind == "curve") {
    float a = glm::radians(p.angle), side = p.angle < 0.f ? -1.f : 1.f;
    local.exit = {{side * p.radius * (1.f - std::cos(a)), p.rise, p.radius * std::sin(std::fabs(a))},
                  glm::angleAxis(a, kUp)};
  } else if (p.kind == "loop") {
    Loop loop(p.radius, p.width);
    local.exit.position = loop.At(loop.length, 0.f).position;
  } else if (p.kind == "kicker") {
    float a = glm::radians(p.angle);
    local.exit = {{0.f, p.radius * (1.f - std::cos(a)), p.radius * std::sin(a)}, glm::angleAxis(-a, glm::vec3(1, 0, 0))};
  } else if (p.kind == "slope") {
    local.exit.position = {0.f, p.rise, p.length};
  }
  auto place = [&](const Pose& q) {
    return Pose{placement.position + placement.rotation * q.position, placement.rotation * q.rotation};
  };
  return {place(local.entry), place(local.exit)};
}

RoadMeshes BuildRoad(const PieceShape& p) {
  Strip s = StripOf(p, false);
  RoadMeshes m;
  m.deck = Deck(s);
  Append(m, *Deck(StripOf(p, true)));
  float half = s.width * 0.5f;
  if (!p.rails.empty()) {
    MeshBuilder b(false);
    for (const char* side : {"left", "right"}) {
      if (!Has(p.rails, side)) continue;
      float sign = side[0] == 'l' ? -1.f : 1.f;
      Band(b, s, s.stations, sign * half, sign * (half - kRailWidth), kRailHeight, true, {true, true},
           {1, 1, 1, 1});
    }
    m.rails = b.Finish();
    Append(m, *m.rails);
  }
  if (!p.kerbs.empty()) {
    MeshBuilder b(true);
    // Past a few hundred metres of kerb the bands grow longer instead of more numerous.
    int bands = std::clamp(static_cast<int>(std::lround(s.length / kKerbBand)), 2, kMostKerbBands);
    for (const char* side : {"left", "right"}) {
      if (!Has(p.kerbs, side)) continue;
      float sign = side[0] == 'l' ? -1.f : 1.f;
      float outer = half - (Has(p.rails, side) ? kRailWidth : 0.f);
      for (int i = 0; i < bands; ++i) {
        float d0 = s.length * static_cast<float>(i) / static_cast<float>(bands);
        float d1 = s.length * static_cast<float>(i + 1) / static_cast<float>(bands);
        Band(b, s, {d0, d1}, sign * outer, sign * (outer - kKerbWidth), kKerbHeight, false, {i == 0, i + 1 == bands},
             i % 2 ? kKerbWhite : kKerbOrange);
      }
    }
    m.kerbs = b.Finish();
  }
  return m;
}

}  // namespace sc
