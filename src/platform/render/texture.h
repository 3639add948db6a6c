#pragma once
// A GPU texture made from a CPU image. It keeps the image and uploads on first use inside a GL
// context (again after a new context), so art can be made before the window exists; in a
// headless run it is never uploaded. Uploads premultiply alpha, matching Draw2D's blending.
#include "platform/raster/image.h"

#include <glm/glm.hpp>

#include <memory>

namespace sc {

class Texture {
 public:
  // smooth: bilinear filtering; otherwise nearest (pixel art, lookup tables).
  static std::shared_ptr<Texture> FromImage(const Image& image, bool smooth = true);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // The GL name, uploading first if needed; 0 when no GL context exists.
  unsigned id() const;
  glm::ivec2 size() const { return {image_.width, image_.height}; }

 private:
  Texture(const Image& image, bool smooth) : image_(image), smooth_(smooth) {}
  Image image_;
  bool smooth_;
  mutable unsigned id_ = 0;
  mutable unsigned generation_ = 0;  // Window::contextGeneration() at upload
};

}  // namespace sc
