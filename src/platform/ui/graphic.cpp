/*
 * Works out the tint a control gives its graphic, and lays text out as glyph quads with y running
 * down from the box's top. Layout keeps its result in cache_, so the returned reference holds only
 * the latest layout.
 */
#include "platform/ui/graphic.h"

#include "platform/raster/utf8.h"
#include "platform/ui/selectable.h"

#include <cmath>

namespace sc::ui {

// The control in tinter_ wins; one on the same object counts only if this graphic is its target.
glm::vec4 Graphic::tint() const {
  if (Selectable* s = tinter_.get()) return s->stateColor();
  if (auto* s = GetComponent<Selectable>(); s && s->targetGraphic() == this) return s->stateColor();
  return glm::vec4(1.f);
}

const std::vector<GlyphQuad>& Text::Layout(const Font& font, glm::vec2 box) const {
  Cache& c = cache_;
  // SetText doesn't clear the cache; the comparison here notices the change.
  if (c.font == &font && c.box == box && c.hAlign == hAlign && c.vAlign == vAlign && c.wrap == wrap && c.text == text_)
    return c.glyphs;
  c = {text_, &font, box, hAlign, vAlign, wrap, {}};
  ++layoutCount_;

  std::vector<std::string> lines;
  if (wrap) {
    lines = font.WrapLines(text_, box.x);
  } else {
    for (size_t start = 0;;) {
      // Empty text still gives one empty line, so the line count minus one can't underflow here.
      size_t end = text_.find('\n', start);
      lines.push_back(text_.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // The block runs from the first line's ascent to the last line's descent.
  float blockHeight = font.LineHeight() * static_cast<float>(lines.size() - 1) + font.Ascent() - font.Descent();
  // Three lines of height 20, ascent 15 and descent -5 make 60; in a box 100 high, Middle starts
  // at 20.
  float top = vAlign == VAlign::Top ? 0.f : vAlign == VAlign::Middle ? (box.y - blockHeight) * 0.5f : box.y - blockHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    float width = font.MeasureWidth(line);
    float x = hAlign == HAlign::Left ? 0.f : hAlign == HAlign::Center ? (box.x - width) * 0.5f : box.x - width;
    // Whole pixels for the pen keep glyph edges crisp.
    float penX = std::round(x);
    float baseline = std::round(top + font.Ascent() + font.LineHeight() * static_cast<float>(i));
    char32_t prev = 0;
    for (size_t pos = 0; pos < line.size();) {
      char32_t cp = NextCodepoint(line, pos);
      if (prev != 0) penX += font.Kerning(prev, cp);
      const Glyph& g = font.Find(cp);
      // Glyphs without area, such as spaces, add no quad but still advance the pen.
      if (g.x1 > g.x0 && g.y1 > g.y0)
        c.glyphs.push_back({{penX + g.x0, baseline + g.y0, g.x1 - g.x0, g.y1 - g.y0}, {g.u0, g.v0, g.u1, g.v1}});
      penX += g.advance;
      prev = cp;
    }
  }
  return c.glyphs;
}

}  // namespace sc::ui
