/*
 * Implements pixel access, blending and PNG conversion for 8-bit RGBA images whose colour is not
 * premultiplied by alpha. Drawing goes through Blend, which reads with At and writes back with
 * Set; Composite applies it across a clipped rectangle. Failures show in the result: false, an
 * empty string or an empty image.
 */
#include "platform/raster/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/log/log.h"

namespace sc {
namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// The buffer size uses the clamped members, so width and height must be declared before rgba. A
// negative size gives an empty image.
Image::Image(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0)), rgba(static_cast<size_t>(width) * height * 4, 0) {}

Colour Image::At(int x, int y) const {
  const uint8_t* p = Pixel(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::Set(int x, int y, Colour c) {
  uint8_t* p = Pixel(x, y);
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// Source-over blending. Half-opaque white on opaque black keeps 0.5 of each and stays opaque; on a
// transparent pixel the source colour is stored undimmed. The early return also keeps outA above
// zero for the divisions.
void Image::Blend(int x, int y, Colour c) {
  if (c.a <= 0.0f) return;
  Colour d = At(x, y);
  float outA = c.a + d.a * (1.0f - c.a);
  float keep = d.a * (1.0f - c.a) / outA;
  float take = c.a / outA;
  Set(x, y, {c.r * take + d.r * keep, c.g * take + d.g * keep, c.b * take + d.b * keep, outA});
}

// Clips in source coordinates: at x = -3 copying starts from source column 3, and a 50-wide source
// at x = 80 on a 100-wide target stops after 20.
void Composite(Image& dst, const Image& src, int x, int y) {
  int x0 = std::max(0, -x), y0 = std::max(0, -y);
  int x1 = std::min(src.width, dst.width - x), y1 = std::min(src.height, dst.height - y);
  for (int sy = y0; sy < y1; ++sy) {
    for (int sx = x0; sx < x1; ++sx) {
      if (src.Alpha(sx, sy) == 0) continue;
      dst.Blend(x + sx, y + sy, src.At(sx, sy));
    }
  }
}

// Spreads edge colour up to four pixels into transparent areas while leaving alpha at 0, so
// filtered sampling at an edge doesn't mix in black.
void BleedColour(Image& image) {
  constexpr int kDepth = 4;
  std::vector<uint8_t> filled(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) filled[static_cast<size_t>(y) * image.width + x] = image.Alpha(x, y) > 0;

  // Pixels coloured in this pass, marked filled only after the scan. Marking them at once would
  // let colour smear along the scan direction.
  std::vector<int> ring;
  for (int pass = 0; pass < kDepth; ++pass) {
    ring.clear();
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (filled[static_cast<size_t>(y) * image.width + x]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (!image.Contains(nx, ny) || !filled[static_cast<size_t>(ny) * image.width + nx]) continue;
            const uint8_t* p = image.Pixel(nx, ny);
            sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], ++n;
          }
        }
        if (n == 0) continue;
        uint8_t* p = image.Pixel(x, y);
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(sum[c] / n);
        ring.push_back(y * image.width + x);
      }
    }
    // Nothing was next to a filled pixel: the image is covered already or wholly transparent.
    if (ring.empty()) break;
    for (int i : ring) filled[i] = 1;
  }
}

bool WritePng(const Image& image, const std::filesystem::path& path) {
  if (image.Empty()) {
    Log::Error("WritePng: empty image for {}", path.string());
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    Log::Error("WritePng: cannot write {}", path.string());
    return false;
  }
  return true;
}

std::string EncodePng(const Image& image) {
  std::string out;
  if (image.Empty()) return out;
  // The encoder may deliver its output in several pieces, so each is appended.
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  // Clearing drops any partial output on failure.
  if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4)) out.clear();
  return out;
}

Image DecodePng(std::string_view bytes) {
  int w = 0, h = 0;
  if (bytes.size() < 8 || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  // Checks the size from the header before decoding, which bounds the pixel buffer at 8192 x 8192
  // x 4 bytes, 256 MiB.
  if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, nullptr) || w <= 0 || h <= 0 ||
      w > 8192 || h > 8192)
    return {};
  // Requests four channels whatever the file holds, matching the Image layout copied into below.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, nullptr, 4), stbi_image_free);
  if (!pixels) return {};
  Image image(w, h);
  std::copy_n(pixels.get(), image.rgba.size(), image.rgba.begin());
  return image;
}

}  // namespace sc
