/*
 * Turns drawing calls into one growing vertex list, cut into batches that each cover a contiguous
 * run of it. A call skips invisible colours, asks Target for a batch under the current clip, then
 * appends premultiplied triangles. Flush hands the list to the renderer and empties it, while the
 * clip stack carries over to the next flush. All of it lives in a single static State, so draw
 * order is call order.
 */
#include "platform/render/draw2d.h"

#include "platform/log/log.h"
#include "platform/render/texture.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

struct State {
  DrawList2D list;
  std::vector<ClipRect> clips;
  std::function<void(const DrawList2D&)> renderer;
};

State& S() {
  static State state;
  return state;
}

glm::vec4 Premultiplied(glm::vec4 c) { return {glm::vec3(c) * c.a, c.a}; }

// Premultiplied, a colour of alpha 0 adds nothing: a faded-out full-screen layer costs no fill.
bool Invisible(glm::vec4 c) { return c.a <= 0.f; }

// The batch new triangles go to: the last one if it shares their texture and clip.
// Null when the clip is empty, so nothing is drawn.
Batch2D* Target(const Texture* texture) {
  State& s = S();
  bool clipped = !s.clips.empty();
  ClipRect clip = clipped ? s.clips.back() : ClipRect{};
  if (clipped && (clip.w <= 0 || clip.h <= 0)) return nullptr;
  if (s.list.batches.empty() || s.list.batches.back().texture != texture ||
      s.list.batches.back().clipped != clipped || s.list.batches.back().clip != clip) {
    // The batch starts at the current end of the vertex list. Only the last batch may grow, or its
    // range would take in another batch's vertices.
    s.list.batches.push_back({texture, clipped, clip, static_cast<uint32_t>(s.list.vertices.size()), 0});
  }
  // This points into the vector, so a later Target call that adds a batch can invalidate it;
  // callers fetch it once and use it at once.
  return &s.list.batches.back();
}

void Triangle(Batch2D& b, const Vertex2D& v0, const Vertex2D& v1, const Vertex2D& v2) {
  S().list.vertices.insert(S().list.vertices.end(), {v0, v1, v2});
  b.count += 3;
}

void AddQuad(Batch2D& b, Rect r, glm::vec4 uv, glm::vec4 premultiplied) {
  if (r.w <= 0 || r.h <= 0) return;
  Vertex2D tl{{r.x, r.y}, {uv.x, uv.y}, premultiplied};
  Vertex2D tr{{r.x + r.w, r.y}, {uv.z, uv.y}, premultiplied};
  Vertex2D br{{r.x + r.w, r.y + r.h}, {uv.z, uv.w}, premultiplied};
  Vertex2D bl{{r.x, r.y + r.h}, {uv.x, uv.w}, premultiplied};
  Triangle(b, tl, tr, br);
  Triangle(b, tl, br, bl);
}

// Rounds outward so partly covered pixels stay inside the clip: x 10.4 with width 5.2 becomes 10
// to 16, width 6.
ClipRect ToPixels(Rect r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

ClipRect Intersect(ClipRect a, ClipRect b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that don't overlap give size 0 rather than a negative one, which Target treats as
  // nothing to draw.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

void Draw2D::Quad(Rect rect, const Texture* texture, glm::vec4 uv, glm::vec4 color) {
  if (Invisible(color)) return;
  if (Batch2D* b = Target(texture)) AddQuad(*b, rect, uv, Premultiplied(color));
}

void Draw2D::NineSlice(Rect rect, const Texture* texture, glm::vec4 borderPx, float scale, glm::vec4 color) {
  if (Invisible(color)) return;
  Batch2D* b = Target(texture);
  if (!b) return;
  glm::vec2 size = texture ? glm::vec2(texture->size()) : glm::vec2(1.f);
  glm::vec4 border = borderPx * scale;  // left, top, right, bottom on screen
  // One factor shrinks all four borders, so corners keep their proportions: left and right of 20
  // each in a rect 30 wide give 0.75, hence 15 each.
  float fit = 1.f;
  if (border.x + border.z > rect.w) fit = std::min(fit, rect.w / (border.x + border.z));
  if (border.y + border.w > rect.h) fit = std::min(fit, rect.h / (border.y + border.w));
  border *= std::max(fit, 0.f);
  float xs[4] = {rect.x, rect.x + border.x, rect.x + rect.w - border.z, rect.x + rect.w};
  float ys[4] = {rect.y, rect.y + border.y, rect.y + rect.h - border.w, rect.y + rect.h};
  // Texture coordinates use the unscaled borders, because scale and fit change only the size on
  // screen.
  float us[4] = {0.f, borderPx.x / size.x, 1.f - borderPx.z / size.x, 1.f};
  float vs[4] = {0.f, borderPx.y / size.y, 1.f - borderPx.w / size.y, 1.f};
  glm::vec4 c = Premultiplied(color);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      AddQuad(*b, {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]},
              {us[col], vs[row], us[col + 1], vs[row + 1]}, c);
}

void Draw2D::RadialFill(Rect rect, const Texture* texture, glm::vec4 uv, glm::vec4 color, float amount) {
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount <= 0.f || rect.w <= 0 || rect.h <= 0 || Invisible(color)) return;
  Batch2D* b = Target(texture);
  if (!b) return;
  glm::vec4 c = Premultiplied(color);
  glm::vec2 half(rect.w * 0.5f, rect.h * 0.5f);
  glm::vec2 centre(rect.x + half.x, rect.y + half.y);
  auto vertex = [&](glm::vec2 p) {
    glm::vec2 t = (p - glm::vec2(rect.x, rect.y)) / glm::vec2(rect.w, rect.h);
    return Vertex2D{p, {uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y}, c};
  };
  // The point where the ray at angle a (clockwise from up, y down) leaves the rect.
  auto edge = [&](float a) {
    glm::vec2 d(std::sin(a), -std::cos(a));
    // A ray almost parallel to a pair of sides never reaches them; the huge distance lets the
    // other pair decide and avoids dividing by zero.
    float sx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    float sy = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return centre + d * std::min(sx, sy);
  };
  float end = amount * glm::two_pi<float>();
  // Angle from straight up to the top right corner, a quarter of pi for a square. The other three
  // corners follow by symmetry, already in ascending order.
  float corner = std::atan2(half.x, half.y);
  std::vector<float> angles{0.f};
  // Corners inside the sweep become fan points, otherwise a triangle would cut straight across
  // them. Half a turn on a square gives 0, 45, 135 and 180 degrees, so three triangles.
  for (float a : {corner, glm::pi<float>() - corner, glm::pi<float>() + corner, glm::two_pi<float>() - corner})
    if (a < end) angles.push_back(a);
  angles.push_back(end);
  Vertex2D mid = vertex(centre);
  for (size_t i = 0; i + 1 < angles.size(); ++i)
    Triangle(*b, mid, vertex(edge(angles[i])), vertex(edge(angles[i + 1])));
}

void Draw2D::HorizontalFill(Rect rect, const Texture* texture, glm::vec4 uv, glm::vec4 color, float amount) {
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount <= 0.f) return;
  rect.w *= amount;
  // The uv shrinks with the width, so the image is cut off and not squeezed: at 0.25, a rect 200
  // wide becomes 50 and u 0..1 becomes 0..0.25.
  uv.z = uv.x + (uv.z - uv.x) * amount;
  Quad(rect, texture, uv, color);
}

void Draw2D::Text(const Texture* atlas, std::span<const GlyphQuad> glyphs, glm::vec4 color) {
  if (glyphs.empty() || Invisible(color)) return;
  Batch2D* b = Target(atlas);
  if (!b) return;
  glm::vec4 c = Premultiplied(color);
  for (const GlyphQuad& g : glyphs) AddQuad(*b, g.rect, g.uv, c);
}

void Draw2D::PushClip(Rect rect) {
  State& s = S();
  ClipRect clip = ToPixels(rect);
  // Each entry is stored already intersected with those below it, so Target needs only the top one
  // and PopClip restores the outer clip by itself.
  s.clips.push_back(s.clips.empty() ? clip : Intersect(s.clips.back(), clip));
}

void Draw2D::PopClip() {
  State& s = S();
  if (s.clips.empty()) {
    Log::Error("Draw2D::PopClip without a PushClip");
    return;
  }
  s.clips.pop_back();
}

void Draw2D::Flush() {
  State& s = S();
  // The renderer receives a reference to the live list, which is emptied as soon as it returns, so
  // it must use or copy the data during the call.
  if (s.renderer && !s.list.vertices.empty()) s.renderer(s.list);
  s.list.vertices.clear();
  s.list.batches.clear();
}

void Draw2D::SetRenderer(std::function<void(const DrawList2D&)> renderer) {
  // What was drawn for another renderer (or none) may name textures gone since: start empty.
  State& s = S();
  s.list = {};
  s.clips.clear();
  s.renderer = std::move(renderer);
}

const DrawList2D& Draw2D::pending() { return S().list; }

}  // namespace sc
