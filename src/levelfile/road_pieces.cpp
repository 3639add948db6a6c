#include "levelfile/road_pieces.h"

#include "platform/physics/physics.h"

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
// Where a loop's lanes pass each other they stay this far apart beyond their width.
constexpr float kLoopLaneGap = 1.5f;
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
// there and scrape its ends on the road. It stands 2.75 radii high.
//
// Seen from the side a loop crosses itself low down, so the way out must pass beside the way in:
// the lane leaves the teardrop's plane, and the road twists about the car's heading. A car that
// is not steered yaws on a twisting road, the more the harder the road presses it (the road
// tilts one way under its front axle and the other under its rear, and the car spins about two
// axes at once), and drifts out of its lane. So the road is a ribbon along the lane whose
// twist is shaped: the centreline bends only towards the road's up, so a car that enters
// straight rides round without steering; the second half is the first turned half round about
// the upright through the top, so it leaves level, straight on and in a lane of its own; and
// the twist of the first half is the blend of three shapes that leaves the top level, puts it
// half the lanes' spacing aside, and gives back on the way up whatever yaw it gave, weighing
// each metre by how hard the road presses a car that enters at the least speed.
struct Loop {
  static constexpr int kHalf = 480;  // steps over each half
  static constexpr float kEaseIn = 2.f;  // metres over which the twist sets in at each end
  float radius, width, length;
  std::vector<glm::vec3> centre, up, right;  // every length / (2 kHalf)
  std::vector<float> twist;                  // radians per metre about the heading, per step

  Loop(float r, float w) : radius(r), width(w), length(4.f * kPi * r) {
    Shapes shapes = ShapesOfTheRise();
    // The exit's offset, found so that where the lanes pass each other they are a lane and the
    // gap apart; the offset barely changes that point, so a few secant steps settle it.
    double aside = 0.5 * (width + kLoopLaneGap), last = 0.0, lastApart = 0.0;
    for (int i = 0; i < 4; ++i) {
      Solve(shapes, aside);
      double apart = Apart() - width - kLoopLaneGap;
      double next = i == 0 ? aside - apart * 0.5 : aside - apart * (aside - last) / (apart - lastApart);
      last = aside, lastApart = apart, aside = next;
    }
    Solve(shapes, aside);
  }

  double Curvature(double a) const {
    double s = std::sin(kPi * a / length);
    return bend_ * s * s / radius;
  }

  SurfacePoint At(float s, float u) const {
    float f = std::clamp(s / length, 0.f, 1.f) * 2.f * kHalf;
    int i = std::min(static_cast<int>(f), 2 * kHalf - 1);
    float g = f - static_cast<float>(i);
    glm::vec3 c = glm::mix(centre[i], centre[i + 1], g), n = glm::normalize(glm::mix(up[i], up[i + 1], g));
    glm::vec3 x = glm::normalize(glm::mix(right[i], right[i + 1], g));
    glm::vec3 heading = glm::cross(x, n);
    // The road is straight across; off the centreline its twist tilts it along.
    glm::vec3 normal = glm::normalize(n - u * twist[std::min(i, 2 * kHalf - 1)] * heading);
    return {c + u * x, normal};
  }

  // Along the centreline: a station every `turn` radians the road turns or twists, and every
  // `most` metres.
  std::vector<float> Stations(float turn, float most) const {
    std::vector<float> out = {0.f};
    int last = 0;
    for (int i = 1; i <= 2 * kHalf; ++i) {
      float a = length * static_cast<float>(i) / (2.f * kHalf);
      bool turned = glm::dot(up[i], up[last]) < std::cos(turn) || glm::dot(right[i], right[last]) < std::cos(turn);
      if (i == 2 * kHalf || turned || a - out.back() >= most) {
        out.push_back(a);
        last = i;
      }
    }
    return out;
  }

 private:
  // Per step of the first half: the three twist shapes, and the weight of the yaw a twist gives.
  struct Shapes {
    std::vector<glm::dvec3> shape;
    std::vector<double> weight;
  };
  double bend_ = 1.0;  // scales the curvature so the top is level
  glm::dvec3 mix_{0.0};

  // From the plain teardrop: the roll that tilts the top (its heading's cosine), the sideways
  // lever a twist there has on the top, and how hard the road presses per speed.
  Shapes ShapesOfTheRise() const {
    double step = length / (2.0 * kHalf), heading = 0.0;
    std::vector<glm::dvec3> at;  // height, forward, heading at each step's middle
    glm::dvec2 p(0.0);
    for (int i = 0; i < kHalf; ++i) {
      double k = Curvature((i + 0.5) * step), mid = heading + 0.5 * step * k;
      at.emplace_back(p.x + 0.5 * step * std::sin(mid), p.y + 0.5 * step * std::cos(mid), mid);
      p += step * glm::dvec2(std::sin(mid), std::cos(mid));
      heading += step * k;
    }
    double g = -kGravity.y, top = p.x;
    // The least speed that carries a car over the top.
    double entry = g * (radius + 2.0 * top);
    Shapes s;
    for (int i = 0; i < kHalf; ++i) {
      double a = (i + 0.5) * step, up = std::sin(at[i].z), ahead = std::cos(at[i].z);
      double ease = Ease(static_cast<float>(std::min(1.0, a / kEaseIn)));
      double v = std::sqrt(std::max(entry - 2.0 * g * at[i].x, 1.0));
      double lever = up * (p.y - at[i].y) - ahead * (top - at[i].x);
      double press = (v * v * Curvature(a) + g * ahead) / v;
      s.shape.push_back(ease * glm::dvec3(ahead, lever, press));
      s.weight.push_back(press * step);
    }
    return s;
  }

  // The top's upright and sideways offset, for a blend of the shapes and a curvature scale;
  // with `keep`, the whole loop's frames are kept.
  glm::dvec3 Integrate(const Shapes& s, glm::dvec3 mix, double bend, bool keep) {
    bend_ = bend;
    double step = length / (2.0 * kHalf);
    glm::dvec3 p(0.0), t(0, 0, 1), n(0, 1, 0), x(1, 0, 0);
    int steps = keep ? 2 * kHalf : kHalf;
    if (keep) centre.clear(), up.clear(), right.clear(), twist.clear();
    for (int i = 0; i < steps; ++i) {
      if (keep) centre.emplace_back(p), up.emplace_back(n), right.emplace_back(x);
      int half = i < kHalf ? i : 2 * kHalf - 1 - i;
      double tau = glm::dot(mix, s.shape[static_cast<size_t>(half)]);
      if (keep) twist.push_back(static_cast<float>(tau));
      // The frame turns about its heading by the twist and about its right by the curvature.
      glm::dvec3 spin = tau * t - Curvature((i + 0.5) * step) * x;
      double angle = glm::length(spin) * step;
      if (angle > 1e-12) {
        glm::dquat q = glm::angleAxis(angle, spin / glm::length(spin));
        p += glm::angleAxis(0.5 * angle, spin / glm::length(spin)) * t * step;
        t = q * t, n = q * n, x = q * x;
      } else {
        p += t * step;
      }
    }
    if (keep) centre.emplace_back(p), up.emplace_back(n), right.emplace_back(x);
    return {n.x, n.z, p.x};
  }

  static double Largest(glm::dvec4 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)});
  }

  // Newton's method on the blend and the curvature scale: the top level (its upright straight
  // down), `aside` to the right, and the yaw given back.
  void Solve(const Shapes& s, double aside) {
    auto residual = [&](glm::dvec3 mix, double bend) {
      glm::dvec3 top = Integrate(s, mix, bend, false);
      double yaw = 0.0;
      for (size_t i = 0; i < s.weight.size(); ++i) yaw += glm::dot(mix, s.shape[i]) * s.weight[i];
      return glm::dvec4(top.x, top.y, top.z - aside, yaw);
    };
    glm::dvec3 mix = mix_;
    double bend = bend_;
    for (int it = 0; it < 30; ++it) {
      glm::dvec4 r = residual(mix, bend);
      double worst = Largest(r);
      if (worst < 1e-9) break;
      glm::dmat4 jacobian;
      for (int k = 0; k < 4; ++k) {
        glm::dvec3 m = mix;
        double b = bend, h = 1e-6;
        if (k < 3) m[k] += h;
        else b += h;
        jacobian[k] = (residual(m, b) - r) / h;
      }
      glm::dvec4 step = glm::inverse(jacobian) * -r;
      // Halve the step until it helps: far from the answer the top's upright is not linear.
      for (double f = 1.0; f > 1e-3; f *= 0.5) {
        glm::dvec3 m = mix + f * glm::dvec3(step);
        double b = bend + f * step.w;
        if (Largest(residual(m, b)) < worst) {
          mix = m, bend = b;
          break;
        }
      }
    }
    mix_ = mix;
    Integrate(s, mix, bend, true);
  }

  // How far apart, across, the lanes' middles pass where the loop crosses itself seen from the
  // side: a point of the way down is the top's mirror of a point of the way up.
  double Apart() const {
    glm::vec3 top = centre[kHalf];
    double best = 1e9, apart = 0.0;
    int low = kHalf * 4 / 5;  // the lanes also meet at the top; the crossing is well below
    for (int i = 0; i < low; ++i)
      for (int j = 0; j < low; ++j) {
        glm::vec3 down = {2.f * top.x - centre[j].x, centre[j].y, 2.f * top.z - centre[j].z};
        double side = glm::length(glm::vec2(centre[i].y - down.y, centre[i].z - down.z));
        if (side < best) best = side, apart = std::fabs(down.x - centre[i].x);
      }
    return apart;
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
    s.stations = solid ? loop.Stations(glm::radians(1.f), 0.75f) : loop.Stations(glm::radians(6.5f), 1.f);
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
  m.solidNormals.insert(m.solidNormals.end(), part.normals.begin(), part.normals.end());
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
