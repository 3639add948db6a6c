#pragma once
// CPU images for generated art. Pixels are straight-alpha RGBA8, rows top to bottom.
// Fully transparent pixels may carry colour (see BleedColour) so a texture sampled with
// bilinear filtering has no dark fringe; everything else ignores their RGB.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Straight-alpha colour, each channel 0..1.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Colour WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// Linear blend of every channel, t = 0 gives a.
constexpr Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// "#RRGGBB" or "#RRGGBBAA"; nothing on any other text.
constexpr std::optional<Colour> ParseHex(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  float channel[4] = {0, 0, 0, 1};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = nibble(text[1 + i * 2]), lo = nibble(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Colour{channel[0], channel[1], channel[2], channel[3]};
}

// A colour literal in code; a malformed literal fails to compile.
consteval Colour Hex(std::string_view text) {
  auto c = ParseHex(text);
  if (!c) throw std::invalid_argument("bad colour literal");
  return *c;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, starts fully transparent

  Image() = default;
  Image(int w, int h);

  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  uint8_t Alpha(int x, int y) const { return Pixel(x, y)[3]; }
  Colour At(int x, int y) const;
  void Set(int x, int y, Colour c);
  // Source-over of c at x, y, with c.a already scaled by the pixel's coverage.
  void Blend(int x, int y, Colour c);
};

// Source-over of src with its top-left corner at x, y; parts outside dst are dropped.
void Composite(Image& dst, const Image& src, int x, int y);

// Gives fully transparent pixels next to visible ones the average colour of those
// neighbours, a few pixels deep, so filtering at shape edges keeps the edge colour.
void BleedColour(Image& image);

bool WritePng(const Image& image, const std::filesystem::path& path);
// A PNG file's bytes, for writing elsewhere; empty for an empty image.
std::string EncodePng(const Image& image);
// The picture in PNG bytes, as RGBA; empty when they are not a PNG that decodes.
Image DecodePng(std::string_view bytes);

}  // namespace sc
