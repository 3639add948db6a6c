#include "platform/render/picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sc {
namespace {

constexpr int kSamples = 3;      // per pixel along each side: 9 in all
constexpr float kNear = 0.05f;   // metres; nearer than this is left out

struct Basis {
  glm::vec3 right, up, forward;
};

Basis BasisOf(const PictureView& v) {
  glm::vec3 f = glm::normalize(v.target - v.eye);
  glm::vec3 worldUp = std::abs(f.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::vec3 r = glm::normalize(glm::cross(worldUp, f));
  return {r, glm::cross(f, r), f};
}

float Focal(float fieldOfView, glm::ivec2 size) {
  return static_cast<float>(size.y) * 0.5f / std::tan(glm::radians(fieldOfView) * 0.5f);
}

// The lit program's shading (shaders.h), lit everywhere the sun reaches.
glm::vec3 Shade(glm::vec3 colour, glm::vec3 n, glm::vec3 world, glm::vec3 eye, const RenderSettings& s) {
  glm::vec3 toSun = -glm::normalize(s.sunDirection);
  float sun = std::max(glm::dot(n, toSun), 0.f);
  glm::vec3 ambient = s.ambientColor * (0.85f + 0.15f * n.y);
  glm::vec3 view = glm::normalize(eye - world);
  float h = std::max(glm::dot(n, glm::normalize(toSun + view)), 0.f);
  float specular = sun > 0.f ? std::pow(h, 40.f) * 0.22f : 0.f;
  return glm::clamp(colour * (ambient + s.sunColor * sun) + s.sunColor * specular, 0.f, 1.f);
}

float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

glm::vec3 PictureView::Project(glm::vec3 world, glm::ivec2 size) const {
  Basis b = BasisOf(*this);
  glm::vec3 d = world - eye;
  float z = glm::dot(d, b.forward), f = Focal(fieldOfView, size) / std::max(z, 1e-6f);
  return {static_cast<float>(size.x) * 0.5f + glm::dot(d, b.right) * f,
          static_cast<float>(size.y) * 0.5f - glm::dot(d, b.up) * f, z};
}

PictureView PictureView::Framing(const std::vector<PicturePart>& parts, glm::vec3 direction, glm::ivec2 size,
                                 float margin, float fieldOfView) {
  std::vector<glm::vec3> points;
  for (const PicturePart& p : parts)
    for (glm::vec3 v : p.mesh->positions) points.push_back(glm::vec3(p.model * glm::vec4(v, 1.f)));
  PictureView view;
  view.fieldOfView = fieldOfView;
  if (points.empty()) return view;
  glm::vec3 lo = points[0], hi = points[0];
  for (glm::vec3 p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
  direction = glm::normalize(direction);
  view.target = (lo + hi) * 0.5f;
  float distance = std::max(glm::length(hi - lo), 1e-3f) / std::tan(glm::radians(fieldOfView) * 0.5f);
  glm::vec2 room = glm::max(glm::vec2(size) - 2.f * margin, glm::vec2(1.f));
  // Centre the picture and scale it to the room; the perspective makes each step a guess, so a
  // few steps settle it.
  for (int step = 0; step < 6; ++step) {
    view.eye = view.target - direction * distance;
    glm::vec2 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (glm::vec3 p : points) {
      glm::vec2 px(view.Project(p, size));
      low = glm::min(low, px), high = glm::max(high, px);
    }
    Basis b = BasisOf(view);
    glm::vec2 off = (low + high) * 0.5f - glm::vec2(size) * 0.5f;
    float metresPerPixel = distance / Focal(fieldOfView, size);
    view.target += (b.right * off.x - b.up * off.y) * metresPerPixel;
    distance *= std::max((high.x - low.x) / room.x, (high.y - low.y) / room.y);
  }
  view.eye = view.target - direction * distance;
  return view;
}

void DrawPicture(Image& image, const std::vector<PicturePart>& parts, const PictureView& view,
                 const RenderSettings& light) {
  const glm::ivec2 size(image.width * kSamples, image.height * kSamples);
  if (size.x <= 0 || size.y <= 0) return;
  const size_t count = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
  std::vector<float> depth(count, std::numeric_limits<float>::infinity());
  std::vector<glm::vec3> colour(count);

  for (const PicturePart& part : parts) {
    const Mesh& m = *part.mesh;
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      glm::vec3 screen[3], world[3], normal[3], base[3];
      bool behind = false;
      for (int k = 0; k < 3; ++k) {
        uint32_t v = m.indices[i + k];
        world[k] = glm::vec3(part.model * glm::vec4(m.positions[v], 1.f));
        base[k] = v < m.colors.size() ? glm::vec3(m.colors[v]) : glm::vec3(1.f);
        normal[k] = normalMatrix * (v < m.normals.size() ? m.normals[v] : glm::vec3(0, 1, 0));
        screen[k] = view.Project(world[k], size);
        behind |= screen[k].z < kNear;
      }
      if (behind) continue;
      glm::vec2 a(screen[0]), b(screen[1]), c(screen[2]);
      float area = Edge(a, b, c);
      if (std::abs(area) < 1e-9f) continue;
      int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
      int x1 = std::min(size.x - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
      int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
      int y1 = std::min(size.y - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
      glm::vec3 inverseZ(1.f / screen[0].z, 1.f / screen[1].z, 1.f / screen[2].z);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
          // Divided by the signed area, both windings weigh alike.
          glm::vec3 w(Edge(b, c, p) / area, Edge(c, a, p) / area, Edge(a, b, p) / area);
          if (w.x < 0.f || w.y < 0.f || w.z < 0.f) continue;
          // 1/z runs straight across the screen: depth and the perspective-correct weights follow it.
          float iz = glm::dot(w, inverseZ);
          size_t at = static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x);
          if (1.f / iz >= depth[at]) continue;
          depth[at] = 1.f / iz;
          glm::vec3 pw = w * inverseZ / iz;
          glm::vec3 c0 = base[0] * pw.x + base[1] * pw.y + base[2] * pw.z;
          colour[at] = part.unlit ? glm::clamp(c0, 0.f, 1.f)
                                  : Shade(c0, glm::normalize(normal[0] * pw.x + normal[1] * pw.y + normal[2] * pw.z),
                                          world[0] * pw.x + world[1] * pw.y + world[2] * pw.z, view.eye, light);
        }
    }
  }

  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      glm::vec3 sum(0.f);
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          size_t at = static_cast<size_t>(y * kSamples + sy) * static_cast<size_t>(size.x) +
                      static_cast<size_t>(x * kSamples + sx);
          if (std::isinf(depth[at])) continue;
          sum += colour[at];
          ++covered;
        }
      if (covered == 0) continue;
      glm::vec3 c = sum / static_cast<float>(covered);
      image.Blend(x, y, Colour{c.r, c.g, c.b, static_cast<float>(covered) / (kSamples * kSamples)});
    }
}

}  // namespace sc
