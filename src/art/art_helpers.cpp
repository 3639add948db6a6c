/*
 * Shared helpers for the sprite painters: one softens a shape's corners, the other recolours a
 * picture and leaves its alpha alone.
 */
#include <cmath>

#include "art/sprite_art.h"

namespace sc::sprites::art {

Path Rounded(const Path& path, float radius) {
  Path out = path;
  // A stroke two radii wide reaches one radius past the outline, so the shape grows.
  for (const auto& contour : path.Contours()) out.Add(Stroke(contour, radius * 2, true));
  return out;
}

Image Tinted(Image image, Colour colour) {
  uint8_t rgb[3] = {static_cast<uint8_t>(std::lround(colour.r * 255)), static_cast<uint8_t>(std::lround(colour.g * 255)),
                    static_cast<uint8_t>(std::lround(colour.b * 255))};
  for (size_t i = 0; i < image.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) image.rgba[i + c] = rgb[c];
  return image;
}

}  // namespace sc::sprites::art
