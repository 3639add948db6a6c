#pragma once
// Immediate-mode 2D drawing in window pixels, origin top-left, for overlays (the UI).
// Calls collect triangles into batches, split where the texture or the clip changes; the
// renderer draws them at each Flush, which it makes after every overlay.
//
// Alpha: colours and images are given straight; textures are premultiplied on upload, vertex
// colours are premultiplied here, and blending is premultiplied (ONE, ONE_MINUS_SRC_ALPHA),
// so filtered edges have no dark fringe.
//
// A texture must stay alive until the flush that draws it.
#include "platform/raster/shapes.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace sc {

class Texture;

struct Vertex2D {
  glm::vec2 position;  // window pixels
  glm::vec2 uv;
  glm::vec4 color;     // premultiplied
};

// Integer window pixels, origin top-left.
struct ClipRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct Batch2D {
  const Texture* texture = nullptr;  // nullptr: flat colour
  bool clipped = false;
  ClipRect clip;
  uint32_t first = 0, count = 0;  // vertices, three per triangle
};

struct DrawList2D {
  std::vector<Vertex2D> vertices;
  std::vector<Batch2D> batches;
};

// One glyph of laid-out text: where it goes on screen and where it is in the atlas.
struct GlyphQuad {
  Rect rect;
  glm::vec4 uv;  // u0, v0, u1, v1
};

class Draw2D {
 public:
  // uv is u0, v0, u1, v1 with v = 0 at the image's top row.
  static void Quad(Rect rect, const Texture* texture, glm::vec4 uv = {0, 0, 1, 1}, glm::vec4 color = glm::vec4(1.f));
  // The texture's borders (left, top, right, bottom, in texture pixels) drawn at `scale` and
  // kept unstretched; the middle stretches. Borders shrink evenly when the rect is too small.
  static void NineSlice(Rect rect, const Texture* texture, glm::vec4 borderPx, float scale, glm::vec4 color = glm::vec4(1.f));
  // The part of the rect swept clockwise from twelve o'clock by amount (0..1) of a turn.
  static void RadialFill(Rect rect, const Texture* texture, glm::vec4 uv, glm::vec4 color, float amount);
  // The left `amount` (0..1) of the rect, its uv cut to match.
  static void HorizontalFill(Rect rect, const Texture* texture, glm::vec4 uv, glm::vec4 color, float amount);
  static void Text(const Texture* atlas, std::span<const GlyphQuad> glyphs, glm::vec4 color);

  // Clips until the matching PopClip; a nested clip is intersected with the one around it.
  static void PushClip(Rect rect);
  static void PopClip();

  // Hands what was drawn since the last flush to the renderer and starts empty.
  static void Flush();
  // Set by the renderer; with none (headless, tests) a flush only discards. Drops what was
  // drawn and not yet flushed, and any clip left pushed.
  static void SetRenderer(std::function<void(const DrawList2D&)> renderer);
  static const DrawList2D& pending();
};

}  // namespace sc
