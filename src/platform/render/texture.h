#pragma once
// A GPU texture made from a CPU image. It keeps the image and uploads on first use inside a GL
// context (again after a new context), so art can be made before the window exists; in a
// headless run it is never uploaded. Uploads premultiply alpha, matching Draw2D's blending.
// FromMaker keeps no pixels once uploaded: it makes the image again for a later context, so
// art drawn on demand lives only on the GPU. FromCoverage uploads one byte a texel that its
// owner keeps (a font's atlas), with no image in between.
#include "platform/raster/image.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace sc {

class Texture {
 public:
  // smooth: bilinear filtering; otherwise nearest (pixel art, lookup tables).
  static std::shared_ptr<Texture> FromImage(const Image& image, bool smooth = true);
  static std::shared_ptr<Texture> FromMaker(std::function<Image()> make, bool smooth = true);
  // White at each texel's coverage (0..255, row by row); `coverage` must outlive the texture.
  static std::shared_ptr<Texture> FromCoverage(glm::ivec2 size, std::span<const uint8_t> coverage);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // The GL name, uploading first if needed; 0 when no GL context exists.
  unsigned id() const;
  glm::ivec2 size() const { return size_; }

 private:
  Texture(Image image, std::function<Image()> make, bool smooth)
      : image_(std::move(image)), make_(std::move(make)), size_(image_.width, image_.height), smooth_(smooth) {}
  Texture(glm::ivec2 size, std::span<const uint8_t> coverage) : coverage_(coverage), size_(size), smooth_(true) {}
  mutable Image image_;  // pixels not uploaded yet; emptied after the upload when make_ is set
  std::function<Image()> make_;
  std::span<const uint8_t> coverage_;
  glm::ivec2 size_;
  bool smooth_;
  mutable unsigned id_ = 0;
  mutable unsigned generation_ = 0;  // Window::contextGeneration() at upload
};

}  // namespace sc
