// The start countdown pictures: a big white numeral (or "GO!") with an orange outline and a
// deeper orange drop below it, as if cut from card.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "art/sprite_art.h"
#include "platform/raster/font.h"
#include "platform/raster/palette.h"

namespace sc::sprites::art {
namespace {

constexpr int kOutline = 10;
constexpr int kDrop = 9;

// Grows the alpha of a white mask by radius, with a soft edge one pixel wide.
Image Dilate(const Image& mask, int radius) {
  // The mask is read through a transparent border so taps need no bounds checks.
  const int pad = radius + 1, stride = mask.width + 2 * pad;
  std::vector<float> alpha(static_cast<size_t>(stride) * (mask.height + 2 * pad), 0.0f);
  int x0 = mask.width, y0 = mask.height, x1 = -1, y1 = -1;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      uint8_t a = mask.Alpha(x, y);
      if (a == 0) continue;
      alpha[static_cast<size_t>(y + pad) * stride + x + pad] = a / 255.0f;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  struct Tap {
    std::ptrdiff_t offset;
    float weight;
    float distance;
  };
  std::vector<Tap> taps;
  for (int dy = -pad; dy <= pad; ++dy) {
    for (int dx = -pad; dx <= pad; ++dx) {
      float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      float w = std::clamp(static_cast<float>(radius) + 0.5f - d, 0.0f, 1.0f);
      if (w > 0) taps.push_back({static_cast<std::ptrdiff_t>(dy) * stride + dx, w, d});
    }
  }
  // Nearest taps first: inside the grown shape they reach full alpha soonest.
  std::sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.distance < b.distance; });

  Image out(mask.width, mask.height);
  for (int y = std::max(0, y0 - pad); y <= std::min(mask.height - 1, y1 + pad); ++y) {
    for (int x = std::max(0, x0 - pad); x <= std::min(mask.width - 1, x1 + pad); ++x) {
      const float* centre = &alpha[static_cast<size_t>(y + pad) * stride + x + pad];
      float best = 0;
      for (const Tap& t : taps) {
        best = std::max(best, t.weight * centre[t.offset]);
        if (best >= 1.0f) break;
      }
      if (best > 0) out.Set(x, y, palette::White.WithAlpha(best));
    }
  }
  return out;
}

}  // namespace

void Countdown(Image& image, int value) {
  std::string text = value == 0 ? "GO!" : std::to_string(value);
  // Numerals use the mono face like every counting number; the word needs the wider sans.
  // Baked for just these characters and dropped after: the big numerals' full atlas would
  // hold 16 MB for the whole run.
  std::u32string characters(text.begin(), text.end());
  const std::filesystem::path& file =
      FontLibrary::SystemFaces()[static_cast<size_t>(value == 0 ? FontFace::SansBold : FontFace::MonoBold)];
  if (file.empty()) return;  // the font lookup said so, once
  std::optional<Font> baked = Font::Load(file, value == 0 ? 116 : 220, characters);
  if (!baked) return;
  const Font* font = &*baked;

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
