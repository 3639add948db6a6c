#include "art/app_icon.h"

#include <algorithm>

#include "art/sprite_art.h"
#include "platform/raster/palette.h"
#include "platform/raster/shapes.h"

namespace sc::art {
namespace {

constexpr int kMaster = 512;

// The icon laid out on a 512 px tile, drawn `side` pixels a side.
Image Master(int side) {
  const float s = static_cast<float>(side) / kMaster;
  Image tile(side, side);
  Fill(tile, RoundRect({16 * s, 16 * s, side - 32 * s, side - 32 * s}, 96 * s), palette::Primary);
  int width = side - static_cast<int>(64 * s);
  Image car(width, width * 5 / 8);
  sprites::art::CarPicture(car, "car_0");  // the starter car
  Composite(tile, car, static_cast<int>(32 * s), (side - car.height) / 2);
  return tile;
}

// Box filter over premultiplied colour, so transparent edges keep no dark fringe.
Image Downscale(const Image& src, int size) {
  Image out(size, size);
  const double step = static_cast<double>(src.width) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The source columns under this output pixel, at least one. At size 100 the step is 5.12, so
      // x = 1 covers columns 5 to 9.
      int x0 = static_cast<int>(x * step), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * step));
      int y0 = static_cast<int>(y * step), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * step));
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = src.Pixel(sx, sy);
          double alpha = p[3] / 255.0;
          r += p[0] * alpha, g += p[1] * alpha, b += p[2] * alpha, a += alpha;
        }
      uint8_t* q = out.Pixel(x, y);
      double n = static_cast<double>((x1 - x0) * (y1 - y0));
      if (a > 0) q[0] = static_cast<uint8_t>(r / a + 0.5), q[1] = static_cast<uint8_t>(g / a + 0.5), q[2] = static_cast<uint8_t>(b / a + 0.5);
      // Alpha is averaged over the whole box, colour only over its alpha: one opaque pixel among
      // four clear ones keeps its colour at alpha 64 when the box holds four in all.
      q[3] = static_cast<uint8_t>(a / n * 255.0 + 0.5);
    }
  return out;
}

}  // namespace

Image AppIcon(int size) {
  size = std::clamp(size, 16, kMaster);
  // Drawn at four times the size (or the full tile) and scaled down: smooth edges for the
  // cost of the pixels needed.
  Image master = Master(std::min(kMaster, size * 4));
  return master.width == size ? master : Downscale(master, size);
}

}  // namespace sc::art
