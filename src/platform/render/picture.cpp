/*
 * Draws triangle meshes into an image on the CPU. A PictureView is the camera, set by hand or
 * fitted to the parts by Framing, which projects with the same Project that DrawPicture uses, so
 * the fit and the drawing agree. DrawPicture works on a finer grid of samples in three passes: it
 * projects the corners and drops triangles it cannot use, finds the nearest triangle and its
 * weights for each sample, then shades the samples and averages them into pixels. A triangle's
 * index ties the passes together.
 */
#include "platform/render/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace sc {
namespace {

constexpr int kSamples = 2;      // per pixel along each side: 4 in all
constexpr float kNear = 0.05f;   // metres; nearer than this is left out

struct Basis {
  glm::vec3 right, up, forward;
};

Basis BasisOf(const PictureView& v) {
  glm::vec3 f = glm::normalize(v.target - v.eye);
  // Looking almost straight up or down, Y is nearly parallel to the view and the cross product
  // below would shrink towards zero, so Z stands in as up.
  glm::vec3 worldUp = std::abs(f.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The order of the factors sets the handedness: Y cross +Z gives +X, so +X is on the right when
  // looking along +Z.
  glm::vec3 r = glm::normalize(glm::cross(worldUp, f));
  return {r, glm::cross(f, r), f};
}

// Pixels per unit of sideways offset over depth. At 20 degrees and 200 pixels high it is about
// 567, so a point 1 metre aside at 10 metres lands about 57 pixels off centre.
float Focal(float fieldOfView, glm::ivec2 size) {
  return static_cast<float>(size.y) * 0.5f / std::tan(glm::radians(fieldOfView) * 0.5f);
}

// The lit program's shading (shaders.h), lit everywhere the sun reaches.
glm::vec3 Shade(glm::vec3 colour, glm::vec3 n, glm::vec3 world, glm::vec3 eye, glm::vec3 toSun, const RenderSettings& s) {
  float sun = std::max(glm::dot(n, toSun), 0.f);
  // Ambient runs from 0.7 of its colour on faces pointing down to the whole of it on faces
  // pointing up.
  glm::vec3 ambient = s.ambientColor * (0.85f + 0.15f * n.y);
  glm::vec3 view = glm::normalize(eye - world);
  float h = std::max(glm::dot(n, glm::normalize(toSun + view)), 0.f);
  // Repeated squaring: the highlight below is h to the 40th power, and is left out where the sun
  // is behind the surface.
  float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h32 = h8 * h8 * h8 * h8;
  float specular = sun > 0.f ? h32 * h8 * 0.22f : 0.f;
  return glm::clamp(colour * (ambient + s.sunColor * sun) + s.sunColor * specular, 0.f, 1.f);
}

// Twice the signed area of a, b, p: its sign tells the side of the line p is on, and it is linear
// in p, which the stepping in DrawPicture relies on.
float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

glm::vec3 PictureView::Project(glm::vec3 world, glm::ivec2 size) const {
  Basis b = BasisOf(*this);
  glm::vec3 d = world - eye;
  // Only the divisor is clamped. The z returned is the true depth, zero or negative behind the
  // eye, so a caller must check it before using the pixels.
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
  // With no vertices there is nothing to fit: the default eye and target are returned with the
  // field of view asked for.
  if (points.empty()) return view;
  glm::vec3 lo = points[0], hi = points[0];
  for (glm::vec3 p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
  direction = glm::normalize(direction);
  view.target = (lo + hi) * 0.5f;
  // A generous first distance: at 20 degrees, about 5.7 times the box's diagonal.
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
    // The size of a pixel at the target's depth, which turns the picture's offset into a shift of
    // the target. Pixel y grows downward, hence the minus on up.
    float metresPerPixel = distance / Focal(fieldOfView, size);
    view.target += (b.right * off.x - b.up * off.y) * metresPerPixel;
    // The tighter side decides: 300 pixels in a room of 200 gives 1.5, and the eye moves back by
    // half as much again.
    distance *= std::max((high.x - low.x) / room.x, (high.y - low.y) / room.y);
  }
  // The last step changed the target and distance after placing the eye, so it is placed once
  // more.
  view.eye = view.target - direction * distance;
  return view;
}

void DrawPicture(Image& image, const std::vector<PicturePart>& parts, const PictureView& view,
                 const RenderSettings& light) {
  // Project scales with the size given, so a view framed for the image's own size fits this finer
  // grid too.
  const glm::ivec2 size(image.width * kSamples, image.height * kSamples);
  if (size.x <= 0 || size.y <= 0) return;

  // The triangles facing the eye, with what shading needs at their corners.
  struct Corner {
    glm::vec3 world, normal, colour;
  };
  struct Triangle {
    Corner corner[3];
    glm::vec3 inverseZ;
    bool unlit;
  };
  std::vector<Triangle> triangles;
  // Entry i belongs to triangles[i]; the two must be pushed together.
  std::vector<std::array<glm::vec2, 3>> screens;
  for (const PicturePart& part : parts) {
    const Mesh& m = *part.mesh;
    // The inverse transpose keeps normals perpendicular under uneven scaling. Their length is not
    // kept, so shading normalizes after mixing.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
    // A mirroring model matrix reverses the winding, so the facing test must flip its sign.
    bool mirrored = glm::determinant(glm::mat3(part.model)) < 0.f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      Triangle t;
      std::array<glm::vec2, 3> screen;
      bool behind = false;
      for (int k = 0; k < 3; ++k) {
        uint32_t v = m.indices[i + k];
        Corner& c = t.corner[k];
        c.world = glm::vec3(part.model * glm::vec4(m.positions[v], 1.f));
        c.colour = glm::vec3(part.colour) * (v < m.colors.size() ? glm::vec3(m.colors[v]) : glm::vec3(1.f));
        c.normal = normalMatrix * (v < m.normals.size() ? m.normals[v] : glm::vec3(0, 1, 0));
        glm::vec3 p = view.Project(c.world, size);
        screen[k] = glm::vec2(p);
        t.inverseZ[k] = 1.f / p.z;
        // One corner too near drops the whole triangle; nothing is clipped. This also discards any
        // infinite 1/z from the line above.
        behind |= p.z < kNear;
      }
      // Meshes wind outward (mesh.h), so a face turned away is hidden behind the front ones.
      glm::vec3 facing = glm::cross(t.corner[1].world - t.corner[0].world, t.corner[2].world - t.corner[0].world);
      if (behind || glm::dot(mirrored ? -facing : facing, view.eye - t.corner[0].world) <= 0.f) continue;
      t.unlit = part.unlit;
      triangles.push_back(t);
      screens.push_back(screen);
    }
  }

  // Nearest triangle per sample first, then each sample shaded once.
  const size_t count = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
  constexpr uint32_t kNone = ~0u;
  std::vector<float> nearness(count, 0.f);  // 1/z: the larger, the nearer
  std::vector<uint32_t> nearest(count, kNone);
  std::vector<glm::vec2> weights(count);
  for (uint32_t id = 0; id < triangles.size(); ++id) {
    const auto& [a, b, c] = screens[id];
    float area = Edge(a, b, c);
    // Edge-on slivers cover no sample worth having, and their area is a divisor below.
    if (std::abs(area) < 1e-9f) continue;
    const glm::vec3 inverseZ = triangles[id].inverseZ;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(size.x - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(size.y - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    // Each corner's weight is linear across the screen: stepped along the rows. Divided by the
    // signed area, both windings on screen weigh alike.
    auto weightAt = [&](glm::vec2 p) { return glm::vec3(Edge(b, c, p), Edge(c, a, p), Edge(a, b, p)) / area; };
    // Samples are taken at their centres, hence the halves.
    glm::vec2 first(static_cast<float>(x0) + 0.5f, static_cast<float>(y0) + 0.5f);
    glm::vec3 origin = weightAt(first), stepX = weightAt(first + glm::vec2(1, 0)) - origin,
              stepY = weightAt(first + glm::vec2(0, 1)) - origin;
    for (int y = y0; y <= y1; ++y) {
      glm::vec3 row = origin + stepY * static_cast<float>(y - y0);
      // Where along the row every weight holds at or above 0: the triangle's span.
      float from = 0.f, to = static_cast<float>(x1 - x0);
      // Solves row + stepX * s >= 0 for each weight: a row of 0.5 with a step of -0.125 holds up
      // to s = 4. A weight that is constant and negative empties the span.
      for (int k = 0; k < 3; ++k) {
        if (stepX[k] > 0.f) from = std::max(from, -row[k] / stepX[k]);
        else if (stepX[k] < 0.f) to = std::min(to, -row[k] / stepX[k]);
        else if (row[k] < 0.f) to = -1.f;
      }
      if (from > to) continue;
      // The span is widened a little so rounding loses no sample on an edge; the sign test in the
      // loop drops those wrongly let in.
      int start = x0 + static_cast<int>(std::ceil(from - 1e-4f)), end = x0 + static_cast<int>(std::floor(to + 1e-4f));
      glm::vec3 w = row + stepX * static_cast<float>(start - x0);
      size_t at = static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(start);
      for (int x = start; x <= end; ++x, w += stepX, ++at) {
        if (w.x < 0.f || w.y < 0.f || w.z < 0.f) continue;
        // 1/z runs straight across the screen: depth and the perspective-correct weights follow it.
        float iz = glm::dot(w, inverseZ);
        // On a tie the earlier triangle stays, so the order of parts decides between coinciding
        // surfaces.
        if (iz <= nearness[at]) continue;
        nearness[at] = iz;
        nearest[at] = id;
        // Halfway on screen between corners at depths 1 and 3, the nearer one weighs 0.5 / 0.667 =
        // 0.75. Two weights are enough, as the three add up to 1.
        weights[at] = glm::vec2(w.x * inverseZ.x, w.y * inverseZ.y) / iz;
      }
    }
  }

  const glm::vec3 toSun = -glm::normalize(light.sunDirection);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      glm::vec3 sum(0.f), shaded(0.f);
      int covered = 0;
      // Reset for each pixel, so a shade is never reused in the next one.
      uint32_t last = kNone;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          size_t at = static_cast<size_t>(y * kSamples + sy) * static_cast<size_t>(size.x) +
                      static_cast<size_t>(x * kSamples + sx);
          if (nearest[at] == kNone) continue;
          ++covered;
          // Samples of one triangle in one pixel differ by less than a shade can show.
          if (nearest[at] == last) {
            sum += shaded;
            continue;
          }
          last = nearest[at];
          const Triangle& t = triangles[last];
          glm::vec3 w(weights[at], 1.f - weights[at].x - weights[at].y);
          auto mix = [&w](glm::vec3 a, glm::vec3 b, glm::vec3 c) { return a * w.x + b * w.y + c * w.z; };
          const Corner* k = t.corner;
          glm::vec3 colour = mix(k[0].colour, k[1].colour, k[2].colour);
          shaded = t.unlit ? glm::clamp(colour, 0.f, 1.f)
                           : Shade(colour, glm::normalize(mix(k[0].normal, k[1].normal, k[2].normal)),
                                   mix(k[0].world, k[1].world, k[2].world), view.eye, toSun, light);
          sum += shaded;
        }
      if (covered == 0) continue;
      // Averaged over the covered samples alone, so empty ones do not darken an edge. Coverage
      // goes in as alpha instead: 3 samples of 4 give 0.75.
      glm::vec3 c = sum / static_cast<float>(covered);
      image.Blend(x, y, Colour{c.r, c.g, c.b, static_cast<float>(covered) / (kSamples * kSamples)});
    }
}

}  // namespace sc
