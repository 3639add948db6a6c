// The start countdown pictures: a big white numeral (or "GO!") with an orange outline and a
// deeper orange drop below it, as if cut from card.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/raster/font.h"
#include "platform/raster/palette.h"
#include "platform/raster/sprite_art.h"

namespace sc::sprites::art {
namespace {

constexpr int kOutline = 10;
constexpr int kDrop = 9;

// Grows the alpha of a white mask by radius, with a soft edge one pixel wide.
Image Dilate(const Image& mask, int radius) {
  struct Tap {
    int dx, dy;
    float weight;
  };
  std::vector<Tap> taps;
  for (int dy = -radius - 1; dy <= radius + 1; ++dy) {
    for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
      float w = std::clamp(static_cast<float>(radius) + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
      if (w > 0) taps.push_back({dx, dy, w});
    }
  }
  Image out(mask.width, mask.height);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      float best = 0;
      for (const Tap& t : taps) {
        int sx = x + t.dx, sy = y + t.dy;
        if (!mask.Contains(sx, sy)) continue;
        best = std::max(best, t.weight * mask.Alpha(sx, sy));
        if (best >= 255) break;
      }
      out.Set(x, y, palette::White.WithAlpha(best / 255.0f));
    }
  }
  return out;
}

}  // namespace

void Countdown(Image& image, int value) {
  std::string text = value == 0 ? "GO!" : std::to_string(value);
  // Numerals use the mono face like every counting number; the word needs the wider sans.
  const Font* font = value == 0 ? FontLibrary::Instance().Get(FontFace::SansBold, 116)
                                : FontLibrary::Instance().Get(FontFace::MonoBold, 220);
  if (!font) return;

  float inkTop = 1e9f, inkBottom = -1e9f;
  for (char ch : text) {
    const Glyph& g = font->Find(static_cast<char32_t>(ch));
    inkTop = std::min(inkTop, g.y0);
    inkBottom = std::max(inkBottom, g.y1);
  }
  float x = (static_cast<float>(image.width) - font->MeasureWidth(text)) / 2;
  float baseline = (static_cast<float>(image.height) - kDrop - (inkBottom - inkTop)) / 2 - inkTop;

  Image mask(image.width, image.height);
  DrawText(mask, *font, std::round(x), std::round(baseline), text, palette::White);
  Image outline = Dilate(mask, kOutline);
  Composite(image, Tinted(outline, palette::PrimaryPressed), 0, kDrop);
  Composite(image, Tinted(outline, palette::Primary), 0, 0);
  Composite(image, mask, 0, 0);
}

}  // namespace sc::sprites::art
